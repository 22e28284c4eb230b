"use strict";
// The page in a real browser: Debian's chromium driven by puppeteer-core. The page is served
// from 127.0.0.1, opens the demo game folder through its folder input, and every view's text
// must be the native skry's standard output for the same command on the same folder; the
// edits must leave the same bytes as the native edit, both downloaded and written in place
// through the Origin Private File System. No request may leave the page's origin.
//
// Environment: SKRY_SITE (the built page, build-web/site), SKRY_NATIVE (the native skry),
// SKRY_DEMO (the demo game folder), CHROMIUM (default /usr/bin/chromium), SKRY_SCREENSHOT
// (where the sheet's screenshot goes; default build-web/web-sheet.png).
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const http = require("node:http");
const { spawnSync } = require("node:child_process");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "../..");
const site = path.resolve(process.env.SKRY_SITE || path.join(root, "build-web/site"));
const native = path.resolve(process.env.SKRY_NATIVE || path.join(root, "build/skry"));
const demo = path.resolve(process.env.SKRY_DEMO || path.join(root, "build/demo"));
const screenshot = path.resolve(process.env.SKRY_SCREENSHOT || path.join(root, "build-web/web-sheet.png"));

// The page's own code page table (the engine's, as scripts/web writes it), so that both sides
// read bytes alike.
const cp437 = new Function(
  fs.readFileSync(path.join(site, "cp437-table.js"), "utf8") + fs.readFileSync(path.join(site, "cp437.js"), "utf8") +
    "\nreturn cp437Text;")();

/** Runs the native skry beside a game folder with SKRY set to the folder's name. */
function runNative(args, folder) {
  const result = spawnSync(native, args, {
    cwd: path.dirname(folder),
    env: { SKRY: path.basename(folder) },
  });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

function copyGame(into) {
  const copy = path.join(into, path.basename(demo));
  fs.cpSync(demo, copy, { recursive: true });
  return copy;
}

function argumentsOf(command) {
  const words = command.split(" ");
  assert.equal(words[0], "skry");
  return words.slice(1);
}

/** Opens every group of the field form, as a player would to reach a field. */
async function openFieldGroups(page) {
  for (const summary of await page.$$("#field-groups details:not([open]) summary")) await summary.click();
}

/** Types a new value into a field of the form, over its current one. */
async function setField(page, field, value) {
  const selector = "#field-" + field;
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type(selector, value);
}

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm", ".png": "image/png" };

function serve(directory) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const file = path.join(directory, url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname));
    if (!file.startsWith(directory) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

test("the page shows the native output and edits byte for byte", async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "skry-web-"));
  const downloads = path.join(work, "downloads");
  fs.mkdirSync(downloads);
  const server = await serve(site);
  const origin = "http://127.0.0.1:" + server.address().port;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  t.after(async () => {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  });
  const page = await browser.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.setViewport({ width: 1180, height: 900 });
  await page.goto(origin + "/", { waitUntil: "load" });

  // ---- Opening the folder through the folder input ----
  const input = await page.$("#folder");
  await input.uploadFile(demo);
  await page.waitForSelector('.panel[data-view="usage"] pre.output', { timeout: 30000 });
  await page.waitForFunction(() => document.querySelectorAll("#slot-list .slot").length > 0);

  await t.test("the slot chooser names the character, its race, class and level", async () => {
    const label = await page.$eval('#slot-list .slot[data-slot="0"]', (node) => node.textContent);
    const character = JSON.parse(runNative(["--json", "0"], demo).stdout.toString("utf8")).character;
    assert.equal(label, "SAVE0" + character.name + ", " + character.race + " " + character.class + "level " + character.level);
  });

  // ---- Every view against the native output ----
  await page.click("#tab-chunks");
  await page.type("#chunk-numbers", "0 1 2 3");
  await page.click('#chunk-form button[type="submit"]');
  await page.waitForSelector("#chunk-output pre.output");

  await t.test("every view is the native standard output for its command", async () => {
    const views = await page.$$eval("pre.output[data-command]", (nodes) =>
      nodes.map((node) => ({ command: node.dataset.command, text: node.textContent })));
    const commands = views.map((view) => view.command);
    assert.deepEqual(
      commands.sort(),
      ["skry", "skry --backups 0", "skry -I 0", "skry -X 0", "skry -i 0", "skry -q 0", "skry -x 0 0 1 2 3", "skry 0"].sort());
    for (const view of views) {
      const expected = runNative(argumentsOf(view.command), demo);
      assert.equal(view.text, cp437(expected.stdout), view.command);
    }
  });

  // ---- An edit through the form, downloaded ----
  await page.click("#tab-edit");
  await openFieldGroups(page);
  await setField(page, "gold", "+100");
  await setField(page, "currentStrength", "80");
  await setField(page, "name", "Isolde the Bold");
  await page.click("#field-acuteHearing");
  const pairs = ["currentStrength", "80", "gold", "+100", "acuteHearing", "No", "name", "Isolde the Bold"];
  await page.click("#apply-fields");
  await page.waitForSelector('#edit-result pre.output[data-command^="skry -p"]');

  await t.test("a form edit downloads the bytes of the native skry -p", async () => {
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-p-")));
    const expected = runNative(["-p", "0", ...pairs], edited);
    const shown = await page.$eval("#edit-result pre.output", (node) => ({ command: node.dataset.command, text: node.textContent }));
    assert.equal(shown.command, "skry -p 0 " + pairs.slice(0, -1).join(" ") + " 'Isolde the Bold'");
    assert.equal(shown.text, cp437(expected.stdout));
    assert.equal(expected.status, 0);
    for (const name of ["SAVETREE.DAT", "SAVETREE.BAK"]) {
      await page.click('#edit-result button[data-file="SAVE0/' + name + '"]');
      const file = path.join(downloads, name);
      for (let wait = 0; wait < 100 && !fs.existsSync(file); wait++) await new Promise((r) => setTimeout(r, 100));
      assert.ok(fs.existsSync(file), name + " was not downloaded");
      assert.ok(fs.readFileSync(file).equals(fs.readFileSync(path.join(edited, "SAVE0", name))), name);
    }
    // The views show the edited slot.
    const sheet = await page.$eval('pre.output[data-command="skry 0"]', (node) => node.textContent);
    assert.equal(sheet, cp437(runNative(["0"], edited).stdout));
  });

  // ---- Writing in place: the Origin Private File System as the game folder ----
  await t.test("Save to the game folder writes what the native edit writes", async () => {
    const files = {};
    for (const folder of fs.readdirSync(demo)) {
      for (const name of fs.readdirSync(path.join(demo, folder))) {
        files[folder + "/" + name] = [...fs.readFileSync(path.join(demo, folder, name))];
      }
    }
    await page.evaluate(async (name, files) => {
      const opfs = await navigator.storage.getDirectory();
      await opfs.removeEntry(name, { recursive: true }).catch(() => {});
      const game = await opfs.getDirectoryHandle(name, { create: true });
      for (const [relative, bytes] of Object.entries(files)) {
        const [folder, file] = relative.split("/");
        const directory = await game.getDirectoryHandle(folder, { create: true });
        const writable = await (await directory.getFileHandle(file, { create: true })).createWritable();
        await writable.write(new Uint8Array(bytes));
        await writable.close();
      }
      await window.skryPage.openDirectoryHandle(game);
    }, path.basename(demo), files);
    await page.waitForFunction(() => document.querySelector("#status").textContent.includes("write access"));
    await page.click("#tab-edit");
    await page.click("#keep-dagger");
    await page.click('[data-action="-r"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry -r 0"]');
    await setField(page, "level", "9");
    await page.click("#apply-fields");
    await page.waitForSelector('#edit-result pre.output[data-command="skry -P 0 level 9"]');
    await page.click("#save-to-folder");
    await page.waitForFunction(() => (document.querySelector(".save-report") || {}).textContent);
    const report = await page.$eval(".save-report", (node) => node.textContent);
    assert.match(report, /^Saved to the game folder/, report);

    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-in-place-")));
    assert.equal(runNative(["-r", "0"], edited).status, 0);
    assert.equal(runNative(["-P", "0", "level", "9"], edited).status, 0);
    const written = await page.evaluate(async (name) => {
      const game = await (await navigator.storage.getDirectory()).getDirectoryHandle(name);
      const out = {};
      for await (const [folder, directory] of game.entries()) {
        for await (const [file, handle] of directory.entries()) {
          out[folder + "/" + file] = [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
        }
      }
      return out;
    }, path.basename(demo));
    const nativeFiles = {};
    for (const folder of fs.readdirSync(edited)) {
      for (const name of fs.readdirSync(path.join(edited, folder))) {
        nativeFiles[folder + "/" + name] = fs.readFileSync(path.join(edited, folder, name));
      }
    }
    // The page keeps the backup generations as the native runs do, one for each edit.
    assert.deepEqual(Object.keys(written).sort(), Object.keys(nativeFiles).sort());
    for (const [name, bytes] of Object.entries(nativeFiles)) {
      assert.ok(Buffer.from(written[name]).equals(bytes), name);
    }
  });

  await t.test("each action leaves the files and prints the lines of the native run", async () => {
    // Every button and form of the Edit tab but the field form, with the command it runs.
    const actions = [
      { click: '[data-action="-d"]', args: ["-d", "0"] },
      { click: '[data-action="-R"]', args: ["-R", "0"] },
      { click: '[data-action="-Q"]', args: ["-Q", "0"], output: "player.qbn" },
      { click: '[data-action="-t"]', args: ["-tsheet.tcl", "0"], output: "sheet.tcl" },
      { boxes: ['#guild-boxes [data-group="m"]', '#guild-boxes [data-group="k"]'], click: "#leave-guilds", args: ["-gkm", "0"] },
      { fill: { "#quest-item": "11", "#quest-master": "30" }, click: '#quest-form button[type="submit"]', args: ["-q", "0", "11=30"] },
    ];
    for (const action of actions) {
      await page.reload({ waitUntil: "load" });
      await (await page.$("#folder")).uploadFile(demo);
      await page.waitForSelector('.panel[data-view="sheet"] pre.output');
      await page.click("#tab-edit");
      for (const box of action.boxes || []) await page.click(box);
      for (const [field, value] of Object.entries(action.fill || {})) await page.type(field, value);
      await page.click(action.click);
      const command = "skry " + action.args.join(" ");
      await page.waitForSelector('#edit-result pre.output[data-command="' + command + '"]');
      const place = fs.mkdtempSync(path.join(work, "native-action-"));
      const edited = copyGame(place);
      const expected = runNative(action.args, edited);
      const shown = await page.$eval("#edit-result pre.output", (node) => node.textContent);
      assert.equal(shown, cp437(expected.stdout), command);
      const pending = await page.evaluate(() =>
        Object.fromEntries([...window.skryPage.state.pending].map(([name, bytes]) => [name, [...bytes]])));
      const changed = {};
      for (const folder of fs.readdirSync(edited)) {
        for (const name of fs.readdirSync(path.join(edited, folder))) {
          const bytes = fs.readFileSync(path.join(edited, folder, name));
          const before = path.join(demo, folder, name);
          if (!fs.existsSync(before) || !fs.readFileSync(before).equals(bytes)) changed[folder + "/" + name] = bytes;
        }
      }
      assert.deepEqual(Object.keys(pending).sort(), Object.keys(changed).sort(), command);
      for (const [name, bytes] of Object.entries(changed)) assert.ok(Buffer.from(pending[name]).equals(bytes), command + " " + name);
      if (action.output) {
        const file = path.join(downloads, action.output);
        fs.rmSync(file, { force: true });
        await page.click("#edit-result button.download:not([data-file])");
        for (let wait = 0; wait < 100 && !fs.existsSync(file); wait++) await new Promise((r) => setTimeout(r, 100));
        assert.ok(fs.readFileSync(file).equals(fs.readFileSync(path.join(place, action.output))), command);
      }
    }
  });

  await t.test("each Preview prints the lines of the native dry run and takes no file", async () => {
    const previews = [
      { fields: { gold: "+100" }, click: '[data-preview="fields"]', args: ["-p", "0", "gold", "+100"] },
      { click: '[data-preview="-r"]', args: ["-r", "0"] },
      { click: '[data-preview="-d"]', args: ["-d", "0"] },
      { click: '[data-preview="-R"]', args: ["-R", "0"] },
      { boxes: ['#guild-boxes [data-group="k"]'], click: '[data-preview="guilds"]', args: ["-gk", "0"] },
      { fill: { "#quest-item": "11", "#quest-master": "30" }, click: '[data-preview="quest"]', args: ["-q", "0", "11=30"] },
    ];
    for (const preview of previews) {
      await page.reload({ waitUntil: "load" });
      await (await page.$("#folder")).uploadFile(demo);
      await page.waitForSelector('.panel[data-view="sheet"] pre.output');
      await page.click("#tab-edit");
      if (preview.fields) await openFieldGroups(page);
      for (const [field, value] of Object.entries(preview.fields || {})) await setField(page, field, value);
      for (const box of preview.boxes || []) await page.click(box);
      for (const [field, value] of Object.entries(preview.fill || {})) await page.type(field, value);
      await page.click(preview.click);
      const args = ["--dry-run", ...preview.args];
      const command = "skry " + args.join(" ");
      await page.waitForSelector('#edit-result pre.output[data-command="' + command + '"]');
      const expected = runNative(args, copyGame(fs.mkdtempSync(path.join(work, "native-preview-"))));
      assert.equal(expected.status, 0, command);
      const shown = await page.$eval("#edit-result pre.output", (node) => node.textContent);
      assert.equal(shown, cp437(expected.stdout), command);
      assert.match(shown, /-- Dry run: nothing was written\.\n$/, command);
      const pending = await page.evaluate(() => window.skryPage.state.pending.size);
      assert.equal(pending, 0, command);
      assert.equal(await page.$("#edit-result .files-heading"), null, command);
    }
  });

  await t.test("an undo from the backups puts back what the native undo puts back", async () => {
    await page.reload({ waitUntil: "load" });
    await (await page.$("#folder")).uploadFile(demo);
    await page.waitForSelector('.panel[data-view="sheet"] pre.output');
    await page.click("#tab-edit");
    await page.click('[data-action="-r"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry -r 0"]');
    await page.waitForSelector('#backup-buttons [data-undo="01"]');
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-undo-")));
    assert.equal(runNative(["-r", "0"], edited).status, 0);

    await page.click('#backup-buttons [data-preview-undo="01"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry --dry-run --undo 0 01"]');
    const preview = await page.$eval("#edit-result pre.output", (node) => node.textContent);
    assert.equal(preview, cp437(runNative(["--dry-run", "--undo", "0", "01"], edited).stdout));

    await page.click('#backup-buttons [data-undo="01"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry --undo 0 01"]');
    const expected = runNative(["--undo", "0", "01"], edited);
    assert.equal(expected.status, 0);
    const shown = await page.$eval("#edit-result pre.output", (node) => node.textContent);
    assert.equal(shown, cp437(expected.stdout));
    // The undo is a generation of its own: backup 02 holds the repaired slot.
    await page.waitForSelector('#backup-buttons [data-undo="02"]');
    const pending = await page.evaluate(() =>
      Object.fromEntries([...window.skryPage.state.pending].map(([name, bytes]) => [name, [...bytes]])));
    const changed = {};
    for (const folder of fs.readdirSync(edited)) {
      for (const name of fs.readdirSync(path.join(edited, folder))) {
        const bytes = fs.readFileSync(path.join(edited, folder, name));
        const before = path.join(demo, folder, name);
        if (!fs.existsSync(before) || !fs.readFileSync(before).equals(bytes)) changed[folder + "/" + name] = bytes;
      }
    }
    // The native folder differs from the demo in its backups only: SAVETREE.DAT holds its first
    // bytes again, and the first edit kept the oldest state of both files.
    assert.deepEqual(Object.keys(changed).sort(), ["SAVE0/SAVETREE.B01", "SAVE0/SAVETREE.B02", "SAVE0/SAVETREE.BAK", "SAVE0/SAVETREE.ORG", "SAVE0/SAVEVARS.ORG"]);
    for (const [name, bytes] of Object.entries(changed)) assert.ok(Buffer.from(pending[name]).equals(bytes), name);
  });

  await t.test("the sheet view's screenshot", async () => {
    await page.reload({ waitUntil: "load" });
    const folder = await page.$("#folder");
    await folder.uploadFile(demo);
    await page.waitForSelector('.panel[data-view="sheet"] pre.output');
    await page.setViewport({ width: 1000, height: 1300 });
    fs.mkdirSync(path.dirname(screenshot), { recursive: true });
    await page.screenshot({ path: screenshot });
    assert.ok(fs.statSync(screenshot).size > 10000);
  });

  await t.test("no request leaves the page's origin, and the page reports no error", () => {
    assert.ok(requests.length > 0);
    for (const url of requests) {
      assert.ok(url.startsWith(origin + "/") || url.startsWith("blob:") || url.startsWith("data:"), url);
    }
    assert.deepEqual(problems, []);
  });
});

test("the page works from file:// too", async (t) => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  t.after(() => browser.close());
  const page = await browser.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  await page.goto("file://" + path.join(site, "index.html"), { waitUntil: "load" });
  await (await page.$("#folder")).uploadFile(demo);
  await page.waitForSelector('.panel[data-view="sheet"] pre.output', { timeout: 30000 });
  const sheet = await page.$eval('pre.output[data-command="skry 0"]', (node) => node.textContent);
  assert.equal(sheet, cp437(runNative(["0"], demo).stdout));
  for (const url of requests) assert.ok(url.startsWith("file://" + site + "/"), url);
});
