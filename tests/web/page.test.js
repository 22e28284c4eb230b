"use strict";
// The page in a real browser: Debian's chromium driven by puppeteer-core. The page is served
// from 127.0.0.1, opens the demo game folder through its folder input, and every view's text
// must be the native skry's standard output for the same command on the same folder; the
// edits must leave the same bytes as the native edit, both downloaded and written in place
// through the Origin Private File System. No request may leave the page's origin. The engine
// runs in a worker, under a busy sign; at a phone's size every tab fits and every button can
// be tapped; the form refuses what a field cannot hold before anything runs.
//
// Environment: SKRY_SITE (the built page, build-web/site), SKRY_NATIVE (the native skry),
// SKRY_DEMO (the demo game folder), CHROMIUM (default /usr/bin/chromium), SKRY_SCREENSHOT
// (where the sheet's screenshot goes; default build-web/web-sheet.png; the phone's, of the
// Edit tab, goes beside it as web-edit-phone.png).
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
const phoneScreenshot = path.join(path.dirname(screenshot), "web-edit-phone.png");
// The zip of the changed files is read with the library that makes it (scripts/web installs it).
const fflate = require(path.join(root, "web/node_modules/fflate"));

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

/** Waits until the page has no engine call pending and the busy sign is gone. */
async function idle(page) {
  await page.waitForFunction(
    () => {
      const engine = window.skryPage.state.engine;
      return (!engine || engine.pending === 0) && document.querySelector("#busy").hidden;
    },
    { timeout: 60000 });
}

/** Opens a game folder through the folder input, anew, and waits for the sheet. */
async function openFolder(page, folder) {
  await page.reload({ waitUntil: "load" });
  await (await page.$("#folder")).uploadFile(folder);
  await page.waitForSelector('.panel[data-view="sheet"] pre.output', { timeout: 60000 });
  await idle(page);
}

/** Opens the Edit tab and waits for its form. */
async function openEditTab(page) {
  await page.click("#tab-edit");
  await page.waitForSelector("#field-level");
  await idle(page);
}

/** Clicks and waits for the result line of what the click ran. */
async function clickForResult(page, selector) {
  await page.$eval("#result-summary", (node) => (node.dataset.result = ""));
  await page.click(selector);
  await page.waitForFunction(() => document.querySelector("#result-summary").dataset.result !== "");
  await idle(page);
  return page.$eval("#result-summary", (node) => ({ kind: node.dataset.result, text: node.textContent }));
}

/** The files under a folder, by path inside it ("SAVE0/SAVETREE.DAT"). */
function filesOf(folder) {
  const files = {};
  for (const directory of fs.readdirSync(folder)) {
    for (const name of fs.readdirSync(path.join(folder, directory))) {
      files[directory + "/" + name] = fs.readFileSync(path.join(folder, directory, name));
    }
  }
  return files;
}

/** The files an edited copy of a game folder holds that differ from, or are not in, the original. */
function changedFiles(edited, original) {
  const before = filesOf(original);
  return Object.fromEntries(Object.entries(filesOf(edited)).filter(([name, bytes]) => !before[name] || !before[name].equals(bytes)));
}

/**
 * The steps a history file records: each generation's name and the command line that made it,
 * the chain and where it stands. The sizes, times and file numbers it keeps of the slot's files
 * are those of each copy's own files, which differ between the page's and a native folder.
 */
function historySteps(bytes) {
  return bytes
    .toString("latin1")
    .split("\n")
    .filter((line) => !line.startsWith("files "))
    .map((line) => line.replace(/^gen (\S+) .*? (skry(?: .*)?)$/, "gen $1 $2"));
}

/** Whether a file of the page's holds what the native run wrote: a history its steps. */
function sameSlotFile(name, page, native) {
  if (/SKRY\.HIS$/i.test(name)) return assert.deepEqual(historySteps(Buffer.from(page)), historySteps(native), name) || true;
  return Buffer.from(page).equals(native);
}

/** Clicks "Download the changed files" and reads the zip it saves. */
async function downloadZip(page, downloads) {
  const file = path.join(downloads, "demo-changed.zip");
  fs.rmSync(file, { force: true });
  await page.click("#download-zip");
  for (let wait = 0; wait < 100 && !fs.existsSync(file); wait++) await new Promise((r) => setTimeout(r, 100));
  assert.ok(fs.existsSync(file), "the zip was not downloaded");
  return Object.fromEntries(Object.entries(fflate.unzipSync(fs.readFileSync(file))).map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

/** The title line of a sheet: its first line that is not a note. */
function sheetTitle(sheet) {
  return sheet.split("\n").find((line) => line.trim() && !line.startsWith("--")).trim();
}

/** A browser with a page whose busy sign is watched from the start: window.busySeen. */
async function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
}

async function watchedPage(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.busySeen = 0;
    document.addEventListener("DOMContentLoaded", () => {
      const sign = document.querySelector("#busy");
      new MutationObserver(() => {
        if (!sign.hidden && sign.getBoundingClientRect().height > 0) window.busySeen++;
      }).observe(sign, { attributes: true, childList: true, subtree: true, characterData: true });
    });
  });
  return page;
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
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  });
  const page = await watchedPage(browser);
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
  await page.waitForSelector('.panel[data-view="sheet"] pre.output', { timeout: 30000 });
  await idle(page);

  await t.test("the engine runs in a worker, and the busy sign shows while it works", async () => {
    assert.ok(page.workers().some((worker) => worker.url() === origin + "/engine-worker.js"), "no engine worker");
    assert.equal(await page.evaluate(() => typeof createSkry), "undefined", "the engine runs on the page's thread");
    assert.equal(await page.evaluate(() => window.skryPage.state.engine.mode), "worker");
    assert.ok((await page.evaluate(() => window.busySeen)) > 0, "the busy sign never showed");
    assert.equal(await page.$eval("#busy", (node) => node.hidden), true);
    assert.match(await page.$eval("#status", (node) => node.textContent), /^Opened demo: 1 slot\.$/);
  });

  await t.test("the slot chooser names the character as the sheet's title line does, with the level", async () => {
    const label = await page.$eval('#slot-list .slot[data-slot="0"]', (node) => node.textContent);
    const character = JSON.parse(runNative(["--json", "0"], demo).stdout.toString("utf8")).character;
    assert.equal(label, "SAVE0" + sheetTitle(cp437(runNative(["0"], demo).stdout)) + "level " + character.level);
  });

  // ---- Every view against the native output, each made as its tab is opened ----
  await t.test("a view's text is made when its tab is first opened", async () => {
    assert.equal(await page.$('.panel[data-view="-I"] pre.output'), null);
    assert.equal(await page.$('.panel[data-view="usage"] pre.output'), null);
  });
  for (const tab of ["possessions", "items", "quests", "diagnostics", "fields"]) {
    await page.click("#tab-" + tab);
    await page.waitForSelector("#panel-" + tab + " pre.output");
  }
  await page.click("#tab-chunks");
  await page.type("#chunk-numbers", "0 1 2 3");
  await page.click('#chunk-form button[type="submit"]');
  await page.waitForSelector("#chunk-output pre.output");
  await openEditTab(page);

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

  await t.test("the form holds the values of --json, named as the sheet names them", async () => {
    const player = JSON.parse(runNative(["--json", "0"], demo).stdout.toString("utf8")).player;
    const shown = await page.$$eval("#field-groups [data-field]", (inputs) =>
      inputs.map((input) => [input.dataset.field, input.type === "checkbox" ? input.checked : input.value]));
    assert.deepEqual(shown.map(([key]) => key).sort(), Object.keys(player).sort());
    for (const [key, value] of shown) {
      const expected = player[key];
      assert.equal(value, typeof expected === "boolean" ? expected : String(expected), key);
    }
    const label = (key) => page.$eval('label[for="field-' + key + '"]', (node) => node.textContent);
    assert.equal(await label("currentStrength"), "Strength currentStrength");
    assert.equal(await label("deadric"), "Daedric deadric");
    assert.equal(await label("resistFire"), "Fire, Resistances resistFire");
    assert.equal(await label("lowShock"), "Shock, Low Tolerances lowShock");
    assert.equal(await label("expertShortBlade"), "Expert at, Short blade expertShortBlade");
    const chosen = (key) => page.$eval("#field-" + key, (node) => node.selectedOptions[0].textContent);
    assert.equal(await chosen("gender"), "Female");
    assert.equal(await chosen("race"), "High Elf");
    const races = await page.$$eval("#field-race option", (options) => options.map((option) => option.textContent));
    assert.deepEqual(races.slice(0, 3), ["Breton", "Redguard", "Nord"]);
    assert.equal(await page.$eval("#field-level-limit", (node) => node.textContent), "0 to 255");
    assert.equal(await page.$eval("#field-nobility-limit", (node) => node.textContent), "-32768 to 32767");
    assert.match(await page.$eval("#field-name-limit", (node) => node.textContent), /^at most 32 characters of code page 437/);
    assert.match(await page.$eval("#dagger-now", (node) => node.textContent), /in use is 1\.16 \(75366\)/);
  });

  await t.test("a field out of its range is refused in the form, and nothing runs", async () => {
    await openFieldGroups(page);
    await setField(page, "level", "300");
    const result = await clickForResult(page, "#apply-fields");
    assert.equal(result.kind, "refused");
    assert.match(result.text, /Level: 300 is outside 0 to 255/);
    assert.match(await page.$eval("#field-level-error", (node) => node.textContent), /outside 0 to 255/);
    assert.equal(await page.$("#edit-result pre.output"), null);
    assert.equal(await page.evaluate(() => window.skryPage.state.pending.size), 0);
    await setField(page, "name", "S€ra");
    const text = await clickForResult(page, "#apply-fields");
    assert.equal(text.kind, "refused");
    assert.match(text.text, /€ is not in code page 437/);
    await setField(page, "name", "A name far longer than thirty-two bytes");
    assert.match((await clickForResult(page, "#apply-fields")).text, /at most 32 characters fit/);
    assert.equal(await page.$("#edit-result pre.output"), null);
  });

  await t.test("Apply and Preview with nothing changed say so", async () => {
    await openFolder(page, demo);
    await openEditTab(page);
    const applied = await clickForResult(page, "#apply-fields");
    assert.deepEqual(applied, { kind: "unchanged", text: "Nothing to change: every field holds the slot's value." });
    assert.equal((await clickForResult(page, '[data-preview="fields"]')).kind, "unchanged");
    assert.equal((await clickForResult(page, '[data-preview="guilds"]')).kind, "unchanged");
  });

  await t.test("a gold-only edit keeps the dagger (-P); a field that enters it, or the tick, recomputes it", async () => {
    await openFieldGroups(page);
    await setField(page, "gold", "2831");
    assert.match(await page.$eval("#dagger-plan", (node) => node.textContent), /stays as it is \(-P\)/);
    await clickForResult(page, '[data-preview="fields"]');
    assert.ok(await page.$('#edit-result pre.output[data-command="skry --dry-run -P 0 gold 2831"]'));
    await page.click("#field-resistFire");
    assert.match(await page.$eval("#dagger-plan", (node) => node.textContent), /recomputed \(-p\): Fire, Resistances enters it/);
    await page.click("#field-resistFire");
    await page.click("#recompute-dagger");
    await clickForResult(page, '[data-preview="fields"]');
    assert.ok(await page.$('#edit-result pre.output[data-command="skry --dry-run -p 0 gold 2831"]'));
    await page.click("#recompute-dagger");
    const result = await clickForResult(page, "#apply-fields");
    assert.equal(result.kind, "applied");
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-gold-")));
    assert.equal(runNative(["-P", "0", "gold", "2831"], edited).status, 0);
    const pending = await page.evaluate(() => window.skryPage.pendingFiles());
    assert.ok(Buffer.from(pending["SAVE0/SAVETREE.DAT"]).equals(fs.readFileSync(path.join(edited, "SAVE0/SAVETREE.DAT"))));
    const sheet = await page.$eval('pre.output[data-command="skry 0"]', (node) => node.textContent).catch(() => null);
    assert.equal(sheet, null, "the sheet of before the edit is still shown");
    await page.click("#tab-sheet");
    await page.waitForSelector('pre.output[data-command="skry 0"]');
    assert.equal(await page.$eval('pre.output[data-command="skry 0"]', (node) => node.textContent), cp437(runNative(["0"], edited).stdout));
    assert.match(cp437(runNative(["0"], edited).stdout), /Difficulty dagger in use:\s+1\.16 \(75366\)/);
  });

  // ---- An edit through the form, downloaded ----
  await t.test("a form edit downloads the bytes of the native skry -p, its result line in sight", async () => {
    await openFolder(page, demo);
    await openEditTab(page);
    await openFieldGroups(page);
    await setField(page, "gold", "2831");
    await setField(page, "currentStrength", "80");
    await setField(page, "name", "Isolde the Bold");
    await page.click("#field-acuteHearing");
    const pairs = ["currentStrength", "80", "gold", "2831", "acuteHearing", "No", "name", "Isolde the Bold"];
    assert.equal((await clickForResult(page, "#apply-fields")).kind, "applied");
    const inSight = await page.$eval("[data-result]", (node) => {
      const box = node.getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight && node.closest("[aria-live]") !== null;
    });
    assert.ok(inSight, "the result line is out of sight or not announced");
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-p-")));
    const expected = runNative(["-p", "0", ...pairs], edited);
    const shown = await page.$eval("#edit-result pre.output", (node) => ({ command: node.dataset.command, text: node.textContent }));
    assert.equal(shown.command, "skry -p 0 " + pairs.slice(0, -1).join(" ") + " 'Isolde the Bold'");
    assert.equal(shown.text, cp437(expected.stdout));
    assert.equal(expected.status, 0);
    const zip = await downloadZip(page, downloads);
    const changed = changedFiles(edited, demo);
    assert.deepEqual(Object.keys(zip).sort(), Object.keys(changed).sort());
    for (const [name, bytes] of Object.entries(changed)) assert.ok(sameSlotFile(name, zip[name], bytes), name);
    // The views show the edited slot.
    await page.click("#tab-sheet");
    await page.waitForSelector('pre.output[data-command="skry 0"]');
    const sheet = await page.$eval('pre.output[data-command="skry 0"]', (node) => node.textContent);
    assert.equal(sheet, cp437(runNative(["0"], edited).stdout));
    assert.match(await page.$eval('#slot-list .slot[data-slot="0"]', (node) => node.textContent), /Isolde the Bold/);
  });

  await t.test("a name in code page 437 survives an edit of another field and an edit of itself", async () => {
    // "Séra" typed in UTF-8 is stored as S, 0x82, r, a.
    const fixture = copyGame(fs.mkdtempSync(path.join(work, "accented-")));
    assert.equal(runNative(["-P", "0", "name", "Séra"], fixture).status, 0);
    for (const name of fs.readdirSync(path.join(fixture, "SAVE0"))) {
      if (!/\.DAT$/.test(name)) fs.rmSync(path.join(fixture, "SAVE0", name));
    }
    // A history file is carried with the changed files.
    fs.writeFileSync(path.join(fixture, "SAVE0", "SKRY.HIS"), "history\n");
    const native = copyGame(fs.mkdtempSync(path.join(work, "accented-native-")));
    fs.rmSync(native, { recursive: true });
    fs.cpSync(fixture, native, { recursive: true });
    assert.ok(fs.readFileSync(path.join(fixture, "SAVE0/SAVETREE.DAT")).includes(Buffer.from([0x53, 0x82, 0x72, 0x61, 0])));

    await openFolder(page, fixture);
    await openEditTab(page);
    assert.equal(await page.$eval("#field-name", (node) => node.value), "Séra");
    await openFieldGroups(page);
    await setField(page, "gold", "2831");
    const goldEdit = await clickForResult(page, "#apply-fields");
    assert.equal(goldEdit.kind, "applied", goldEdit.text);
    assert.equal(runNative(["-P", "0", "gold", "2831"], native).status, 0);
    let zip = await downloadZip(page, downloads);
    assert.ok(zip["SAVE0/SAVETREE.DAT"].equals(fs.readFileSync(path.join(native, "SAVE0/SAVETREE.DAT"))));
    assert.ok(sameSlotFile("SAVE0/SKRY.HIS", zip["SAVE0/SKRY.HIS"], fs.readFileSync(path.join(native, "SAVE0/SKRY.HIS"))));

    await setField(page, "name", "Séraph");
    assert.equal(await page.$eval("#field-name", (node) => node.value), "Séraph");
    assert.equal((await clickForResult(page, "#apply-fields")).kind, "applied");
    assert.ok(await page.$('#edit-result pre.output[data-command="skry -P 0 name \'Séraph\'"]'));
    assert.equal(runNative(["-P", "0", "name", "Séraph"], native).status, 0);
    zip = await downloadZip(page, downloads);
    const bytes = fs.readFileSync(path.join(native, "SAVE0/SAVETREE.DAT"));
    assert.ok(bytes.includes(Buffer.from([0x53, 0x82, 0x72, 0x61, 0x70, 0x68, 0])));
    assert.ok(zip["SAVE0/SAVETREE.DAT"].equals(bytes));
    assert.equal(await page.$eval("#field-name", (node) => node.value), "Séraph");
  });

  // ---- Writing in place: the Origin Private File System as the game folder ----
  await t.test("Save to the game folder writes what the native edit writes, and refuses a folder another editor holds or that changed", async () => {
    const files = {};
    for (const [name, bytes] of Object.entries(filesOf(demo))) files[name] = [...bytes];
    const folderFile = (name, file, bytes) =>
      page.evaluate(
        async (game, relative, bytes) => {
          const [folder, name] = relative.split("/");
          const directory = await (await (await navigator.storage.getDirectory()).getDirectoryHandle(game)).getDirectoryHandle(folder);
          if (bytes === null) return directory.removeEntry(name);
          const writable = await (await directory.getFileHandle(name, { create: true })).createWritable();
          await writable.write(new Uint8Array(bytes));
          await writable.close();
        },
        name, file, bytes);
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
    await openEditTab(page);
    await clickForResult(page, '[data-action="-r"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry -r 0"]');
    await setField(page, "level", "9");
    await clickForResult(page, "#apply-fields");
    await page.waitForSelector('#edit-result pre.output[data-command="skry -P 0 level 9"]');

    const game = path.basename(demo);
    for (const [name, reason] of [["SKRY.LCK", /SKRY\.LCK is there: another editor has the slot open/], ["SKRY.JNL", /SKRY\.JNL is there: an edit by skry stopped halfway/]]) {
      await folderFile(game, "SAVE0/" + name, [1]);
      const refused = await clickForResult(page, "#save-to-folder");
      assert.equal(refused.kind, "refused", name);
      assert.match(refused.text, reason);
      await folderFile(game, "SAVE0/" + name, null);
    }
    const saved = await clickForResult(page, "#save-to-folder");
    assert.match(saved.text, /^Saved to the game folder/, saved.text);
    assert.equal(await page.$eval("#pending", (node) => node.hidden), true);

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
    }, game);
    const nativeFiles = filesOf(edited);
    // The page keeps the backup generations as the native runs do, one for each edit.
    assert.deepEqual(Object.keys(written).sort(), Object.keys(nativeFiles).sort());
    for (const [name, bytes] of Object.entries(nativeFiles)) {
      assert.ok(sameSlotFile(name, written[name], bytes), name);
    }

    // The game saves meanwhile: the next Save refuses to write over it.
    await setField(page, "level", "10");
    await clickForResult(page, "#apply-fields");
    await folderFile(game, "SAVE0/SAVETREE.DAT", [...fs.readFileSync(path.join(demo, "SAVE0/SAVETREE.DAT"))]);
    const refused = await clickForResult(page, "#save-to-folder");
    assert.equal(refused.kind, "refused");
    assert.match(refused.text, /SAVE0\/SAVETREE\.DAT has changed in the game folder since the page read it/);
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
      await openFolder(page, demo);
      await openEditTab(page);
      for (const box of action.boxes || []) await page.click(box);
      for (const [field, value] of Object.entries(action.fill || {})) await page.type(field, value);
      await clickForResult(page, action.click);
      const command = "skry " + action.args.join(" ");
      await page.waitForSelector('#edit-result pre.output[data-command="' + command + '"]');
      const place = fs.mkdtempSync(path.join(work, "native-action-"));
      const edited = copyGame(place);
      const expected = runNative(action.args, edited);
      const shown = await page.$eval("#edit-result pre.output", (node) => node.textContent);
      assert.equal(shown, cp437(expected.stdout), command);
      const pending = await page.evaluate(() => window.skryPage.pendingFiles());
      const changed = changedFiles(edited, demo);
      assert.deepEqual(Object.keys(pending).sort(), Object.keys(changed).sort(), command);
      for (const [name, bytes] of Object.entries(changed)) assert.ok(sameSlotFile(name, pending[name], bytes), command + " " + name);
      if (action.output) {
        const file = path.join(downloads, action.output);
        fs.rmSync(file, { force: true });
        await page.click("#edit-result button.download:not([data-file])");
        for (let wait = 0; wait < 100 && !fs.existsSync(file); wait++) await new Promise((r) => setTimeout(r, 100));
        assert.ok(fs.readFileSync(file).equals(fs.readFileSync(path.join(place, action.output))), command);
      }
    }
    // The same repair again finds nothing to repair, and says so.
    await openFolder(page, demo);
    await openEditTab(page);
    assert.equal((await clickForResult(page, '[data-action="-r"]')).kind, "applied");
    const again = await clickForResult(page, '[data-action="-r"]');
    assert.deepEqual(again, { kind: "unchanged", text: "skry -r 0 changed nothing: the slot's files are as they were." });
  });

  await t.test("each Preview prints the lines of the native dry run and takes no file", async () => {
    const previews = [
      { fields: { gold: "2831" }, click: '[data-preview="fields"]', args: ["-P", "0", "gold", "2831"] },
      { click: '[data-preview="-r"]', args: ["-r", "0"] },
      { click: '[data-preview="-d"]', args: ["-d", "0"] },
      { click: '[data-preview="-R"]', args: ["-R", "0"] },
      { boxes: ['#guild-boxes [data-group="k"]'], click: '[data-preview="guilds"]', args: ["-gk", "0"] },
      { fill: { "#quest-item": "11", "#quest-master": "30" }, click: '[data-preview="quest"]', args: ["-q", "0", "11=30"] },
    ];
    for (const preview of previews) {
      await openFolder(page, demo);
      await openEditTab(page);
      if (preview.fields) await openFieldGroups(page);
      for (const [field, value] of Object.entries(preview.fields || {})) await setField(page, field, value);
      for (const box of preview.boxes || []) await page.click(box);
      for (const [field, value] of Object.entries(preview.fill || {})) await page.type(field, value);
      const result = await clickForResult(page, preview.click);
      assert.equal(result.kind, "preview");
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
    }
  });

  await t.test("an undo from the backups puts back what the native undo puts back", async () => {
    await openFolder(page, demo);
    await openEditTab(page);
    await clickForResult(page, '[data-action="-r"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry -r 0"]');
    await page.waitForSelector('#backup-buttons [data-undo="01"]');
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-undo-")));
    assert.equal(runNative(["-r", "0"], edited).status, 0);

    await clickForResult(page, '#backup-buttons [data-preview-undo="01"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry --dry-run --undo 0 01"]');
    const preview = await page.$eval("#edit-result pre.output", (node) => node.textContent);
    assert.equal(preview, cp437(runNative(["--dry-run", "--undo", "0", "01"], edited).stdout));

    await clickForResult(page, '#backup-buttons [data-undo="01"]');
    await page.waitForSelector('#edit-result pre.output[data-command="skry --undo 0 01"]');
    const expected = runNative(["--undo", "0", "01"], edited);
    assert.equal(expected.status, 0);
    const shown = await page.$eval("#edit-result pre.output", (node) => node.textContent);
    assert.equal(shown, cp437(expected.stdout));
    // The undo is a generation of its own: backup 02 holds the repaired slot.
    await page.waitForSelector('#backup-buttons [data-undo="02"]');
    const pending = await page.evaluate(() => window.skryPage.pendingFiles());
    const changed = changedFiles(edited, demo);
    // The native folder differs from the demo in its backups only: SAVETREE.DAT holds its first
    // bytes again, and the first edit kept the oldest state of both files.
    assert.deepEqual(Object.keys(changed).sort(), ["SAVE0/SAVETREE.B01", "SAVE0/SAVETREE.B02", "SAVE0/SAVETREE.BAK", "SAVE0/SAVETREE.ORG", "SAVE0/SAVEVARS.ORG", "SAVE0/SKRY.HIS"]);
    for (const [name, bytes] of Object.entries(changed)) assert.ok(sameSlotFile(name, pending[name], bytes), name);
  });

  await t.test("undo then redo from the backups list equal the native --undo and --redo", async () => {
    await openFolder(page, demo);
    await openEditTab(page);
    await clickForResult(page, '[data-action="-r"]');
    await page.waitForSelector('#history [data-generation="01"]');
    assert.equal(await page.$eval('#history [data-generation="01"]', (node) => node.textContent), "01: the state before skry -r 0");
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-steps-")));
    assert.equal(runNative(["-r", "0"], edited).status, 0);
    for (const step of ["undo", "redo"]) {
      await clickForResult(page, '#history-steps [data-preview-step="' + step + '"]');
      const preview = await page.$eval('#edit-result pre.output[data-command="skry --dry-run --' + step + ' 0"]', (node) => node.textContent);
      assert.equal(preview, cp437(runNative(["--dry-run", "--" + step, "0"], edited).stdout), step + " preview");
      assert.equal((await clickForResult(page, '#history-steps [data-step="' + step + '"]')).kind, "applied", step);
      const expected = runNative(["--" + step, "0"], edited);
      assert.equal(expected.status, 0, step);
      assert.equal(await page.$eval('#edit-result pre.output[data-command="skry --' + step + ' 0"]', (node) => node.textContent), cp437(expected.stdout), step);
      const pending = await page.evaluate(() => window.skryPage.pendingFiles());
      const changed = changedFiles(edited, demo);
      assert.ok(Object.keys(changed).includes("SAVE0/SKRY.HIS"), step);
      for (const [name, bytes] of Object.entries(changed)) assert.ok(pending[name] && sameSlotFile(name, pending[name], bytes), step + ": " + name);
      await page.waitForSelector('#backup-output pre.output[data-command="skry --backups 0"]');
    }
  });

  await t.test("the page keeps five generations in memory and says which it let go of", async () => {
    await openFolder(page, demo);
    await openEditTab(page);
    for (let edit = 1; edit <= 6; edit++) {
      await setField(page, "gold", String(3000 + edit));
      assert.equal((await clickForResult(page, "#apply-fields")).kind, "applied", "edit " + edit);
    }
    // The engine keeps nine; the page the newest five of them.
    const held = await page.evaluate(() => window.skryPage.state.engine.list());
    const generations = held.filter((name) => /\.B[0-9]{2}$/.test(name)).sort();
    assert.deepEqual(generations, ["02", "03", "04", "05", "06"].map((number) => "SAVE0/SAVETREE.B" + number));
    assert.match(await page.$eval("#backups-let-go", (node) => node.textContent), /newest 5 generations in memory.*let go of 01\./);
    assert.equal(await page.evaluate(() => window.skryPage.state.pending.has("SAVE0/SAVETREE.B01")), false);
    assert.equal(await page.$('#backup-buttons [data-undo="01"]'), null);
    assert.ok(await page.$('#backup-buttons [data-undo="02"]'));
  });

  // ---- Items, edited from the listings ----
  /** Types a new value into a field of the item form, over its current one. */
  const setItemField = async (key, value) => {
    await page.click("#item-field-" + key, { clickCount: 3 });
    await page.keyboard.press("Backspace");
    await page.type("#item-field-" + key, value);
  };
  /** Opens a listing's tab and clicks the Edit of one of its item lines. */
  const editItem = async (tab, chunk) => {
    await page.click("#tab-" + tab);
    await page.waitForSelector("#panel-" + tab + " pre.output");
    await idle(page);
    await page.click("#panel-" + tab + ' [data-edit-item="' + chunk + '"]');
    await page.waitForSelector("#item-form:not([hidden]) #item-field-value");
    await idle(page);
  };

  await t.test("every item line of the listings has an Edit, beside the native text", async () => {
    await openFolder(page, demo);
    for (const [tab, option] of [["possessions", "-i"], ["items", "-I"]]) {
      await page.click("#tab-" + tab);
      await page.waitForSelector("#panel-" + tab + " pre.output");
      await idle(page);
      const native = cp437(runNative([option, "0"], demo).stdout);
      assert.equal(await page.$eval("#panel-" + tab + " pre.output", (node) => node.textContent), native, option);
      const chunks = await page.$$eval("#panel-" + tab + " [data-edit-item]", (nodes) => nodes.map((node) => node.dataset.editItem));
      assert.deepEqual(chunks, native.split("\n").filter((line) => line.startsWith("Item ")).map((line) => line.split(/ +/)[1].replace(/\D+$/, "")));
    }
  });

  await t.test("an item's uses edited from the page are the bytes of the native --item, the views made anew", async () => {
    await editItem("possessions", "6");
    assert.equal(await page.$eval('[role="tab"][aria-selected="true"]', (node) => node.id), "tab-edit");
    assert.deepEqual(await page.$$eval("#item-fields [data-item-field]", (nodes) => nodes.map((node) => [node.dataset.itemField, node.value])), [
      ["value", "95"],
      ["uses", "640"],
      ["maxUses", "800"],
    ]);
    await setItemField("uses", "800");
    assert.equal((await clickForResult(page, '[data-preview="item"]')).kind, "preview");
    const dryRun = runNative(["--dry-run", "--item", "0", "6", "uses", "800"], demo);
    assert.equal(await page.$eval('#edit-result pre.output[data-command="skry --dry-run --item 0 6 uses 800"]', (node) => node.textContent), cp437(dryRun.stdout));
    assert.equal(await page.evaluate(() => window.skryPage.state.pending.size), 0);
    const result = await clickForResult(page, "#apply-item");
    assert.equal(result.kind, "applied");
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-item-")));
    const native = runNative(["--item", "0", "6", "uses", "800"], edited);
    assert.equal(native.status, 0);
    assert.equal(await page.$eval('#edit-result pre.output[data-command="skry --item 0 6 uses 800"]', (node) => node.textContent), cp437(native.stdout));
    const pending = await page.evaluate(() => window.skryPage.pendingFiles());
    assert.ok(Buffer.from(pending["SAVE0/SAVETREE.DAT"]).equals(fs.readFileSync(path.join(edited, "SAVE0/SAVETREE.DAT"))));
    assert.equal(await page.$eval("#item-field-uses", (node) => node.value), "800");
    await page.click("#tab-possessions");
    await page.waitForSelector("#panel-possessions pre.output");
    assert.equal(await page.$eval("#panel-possessions pre.output", (node) => node.textContent), cp437(runNative(["-i", "0"], edited).stdout));
  });

  await t.test("a potion's value, its range checked in the form before anything runs", async () => {
    await openFolder(page, demo);
    await editItem("items", "12");
    assert.deepEqual(await page.$$eval("#item-fields [data-item-field]", (nodes) => nodes.map((node) => node.dataset.itemField)), ["value"]);
    for (const [typed, reason] of [
      ["70000", /^Not run: Resale value: 70000 is outside 0 to 65535\.$/],
      ["-1", /^Not run: Resale value: -1 is outside 0 to 65535\.$/],
      ["1.5", /^Not run: Resale value: a whole number from 0 to 65535 is needed\.$/],
    ]) {
      await setItemField("value", typed);
      const refused = await clickForResult(page, "#apply-item");
      assert.equal(refused.kind, "refused", typed);
      assert.match(refused.text, reason);
      assert.match(await page.$eval("#item-field-value-error", (node) => node.textContent), /0 to 65535/);
      assert.equal(await page.$("#edit-result pre.output"), null);
    }
    assert.equal(await page.evaluate(() => window.skryPage.state.pending.size), 0);
    await setItemField("value", "100");
    assert.equal((await clickForResult(page, "#apply-item")).kind, "applied");
    const edited = copyGame(fs.mkdtempSync(path.join(work, "native-potion-")));
    assert.equal(runNative(["--item", "0", "12", "value", "100"], edited).status, 0);
    const pending = await page.evaluate(() => window.skryPage.pendingFiles());
    assert.ok(Buffer.from(pending["SAVE0/SAVETREE.DAT"]).equals(fs.readFileSync(path.join(edited, "SAVE0/SAVETREE.DAT"))));
    await page.click("#tab-items");
    await page.waitForSelector("#panel-items pre.output");
    assert.equal(await page.$eval("#panel-items pre.output", (node) => node.textContent), cp437(runNative(["-I", "0"], edited).stdout));
  });

  await t.test("the sheet view's screenshot", async () => {
    await openFolder(page, demo);
    await page.setViewport({ width: 1366, height: 768 });
    fs.mkdirSync(path.dirname(screenshot), { recursive: true });
    await page.screenshot({ path: screenshot, fullPage: true });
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

test("at a phone's size every tab fits, every button can be tapped and no text is below 12 px", async (t) => {
  const server = await serve(site);
  const origin = "http://127.0.0.1:" + server.address().port;
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.close();
  });
  const page = await watchedPage(browser);
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  await page.goto(origin + "/", { waitUntil: "load" });
  await (await page.$("#folder")).uploadFile(demo);
  await page.waitForSelector('.panel[data-view="sheet"] pre.output', { timeout: 30000 });
  await idle(page);
  // A result and the box of changed files, so that their buttons are there too.
  await openEditTab(page);
  await clickForResult(page, '[data-action="-t"]');
  await openFieldGroups(page);
  // The item form too, as an item line's Edit opens it.
  await page.click("#tab-possessions");
  await page.waitForSelector('#panel-possessions [data-edit-item="4"]');
  await idle(page);
  await page.click('#panel-possessions [data-edit-item="4"]');
  await page.waitForSelector("#item-form:not([hidden]) #item-field-uses");
  await idle(page);

  /** What does not fit on the tab: the page's width, buttons hidden under others, small text. */
  const problems = () =>
    page.evaluate(() => {
      const found = [];
      if (document.documentElement.scrollWidth > innerWidth) {
        found.push("the page is " + document.documentElement.scrollWidth + " px wide");
      }
      for (const button of document.querySelectorAll("button")) {
        if (!button.getClientRects().length) continue;
        button.scrollIntoView({ block: "center", inline: "center" });
        const box = button.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        if (!hit || !button.contains(hit)) {
          found.push("button " + JSON.stringify(button.textContent) + " is under " + (hit ? hit.outerHTML.slice(0, 80) : "nothing"));
        }
        if (box.right > innerWidth + 0.5 || box.left < -0.5) found.push("button " + JSON.stringify(button.textContent) + " leaves the screen");
      }
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const parent = node.parentElement;
        if (!node.textContent.trim() || !parent.getClientRects().length) continue;
        const size = parseFloat(getComputedStyle(parent).fontSize);
        if (size < 12) found.push(size + " px text: " + JSON.stringify(node.textContent.trim().slice(0, 40)));
      }
      return found;
    });

  for (const tab of ["sheet", "possessions", "items", "quests", "diagnostics", "chunks", "fields", "edit"]) {
    await page.click("#tab-" + tab);
    if (tab === "chunks") {
      await page.type("#chunk-numbers", "0 1 2");
      await page.click('#chunk-form button[type="submit"]');
      await page.waitForSelector("#chunk-output pre.output");
    } else if (tab !== "edit") {
      await page.waitForSelector("#panel-" + tab + " pre.output");
    }
    await idle(page);
    assert.deepEqual(await problems(), [], tab);
  }

  await t.test("the Edit tab's screenshot at a phone's size", async () => {
    await page.evaluate(() => scrollTo(0, document.querySelector("#tab-edit").getBoundingClientRect().top + scrollY - 8));
    fs.mkdirSync(path.dirname(phoneScreenshot), { recursive: true });
    await page.screenshot({ path: phoneScreenshot });
    assert.ok(fs.statSync(phoneScreenshot).size > 10000);
  });
});

test("the page works from file:// too, on its own thread under the same busy sign", async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await watchedPage(browser);
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  await page.goto("file://" + path.join(site, "index.html"), { waitUntil: "load" });
  await (await page.$("#folder")).uploadFile(demo);
  await page.waitForSelector('.panel[data-view="sheet"] pre.output', { timeout: 30000 });
  await idle(page);
  const sheet = await page.$eval('pre.output[data-command="skry 0"]', (node) => node.textContent);
  assert.equal(sheet, cp437(runNative(["0"], demo).stdout));
  assert.equal(await page.evaluate(() => window.skryPage.state.engine.mode), "page");
  assert.deepEqual(page.workers(), []);
  assert.ok((await page.evaluate(() => window.busySeen)) > 0, "the busy sign never showed");
  for (const url of requests) assert.ok(url.startsWith("file://" + site + "/"), url);
});
