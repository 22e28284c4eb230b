// The node build's platform calls, through node's own (a library of the loader, linked into
// skry_node only: the page's engine has no node file system). The loader's fsync does
// nothing on node's file system, so an edit reached no disk before it said "-- Done."; its
// flock succeeds always, so that it kept no native run out (src/platform/Node/DirectoryLock.inc).
mergeInto(LibraryManager.library, {
  // fsync of a file or a directory: the descriptor is node's own beneath the loader's.
  fd_sync__deps: ["$FS", "$ERRNO_CODES"],
  fd_sync__sig: "ii",
  fd_sync: function (fd) {
    var stream = FS.getStream(fd);
    if (!stream) return ERRNO_CODES.EBADF;
    try {
      require("fs").fsyncSync(stream.nfd);
      return 0;
    } catch (e) {
      return (e.code && ERRNO_CODES[e.code]) || ERRNO_CODES.EIO;
    }
  },

  skry_node_process_id: function () {
    return process.pid;
  },

  skry_node_process_running: function (id) {
    try {
      process.kill(id, 0);
      return 1;
    } catch (e) {
      return e.code === "EPERM" ? 1 : 0; // EPERM: it runs, as another user
    }
  },

  // Linux lists every flock in /proc/locks: "1: FLOCK  ADVISORY  WRITE 4711 fe:01:1234 0 EOF",
  // the device as major:minor in hexadecimal and the inode in decimal.
  skry_node_directory_flocked: function (pathText, writersOnly) {
    var fs = require("fs");
    var locks, status;
    try {
      locks = fs.readFileSync("/proc/locks", "latin1");
      status = fs.statSync(UTF8ToString(pathText), { bigint: true });
    } catch (e) {
      return 0;
    }
    // BigInt without literals, which the loader's JavaScript minifier does not read.
    var B = BigInt;
    var dev = status.dev;
    var major = ((dev >> B(8)) & B(0xfff)) | ((dev >> B(32)) & B(0xfffff000));
    var minor = (dev & B(0xff)) | ((dev >> B(12)) & B(0xffffff00));
    var lines = locks.split("\n");
    for (var i = 0; i < lines.length; i++) {
      var fields = lines[i].trim().split(/\s+/);
      if (fields[1] !== "FLOCK" || (writersOnly && fields[3] !== "WRITE")) continue;
      var where = (fields[5] || "").split(":");
      if (where.length === 3 && B("0x" + where[0]) === major && B("0x" + where[1]) === minor &&
          B(where[2]) === status.ino) {
        return 1;
      }
    }
    return 0;
  },
});
