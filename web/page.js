"use strict";
// The page: opens a game folder, shows each view as the command line prints it, and edits the
// slot through the same command line. Each view's <pre> carries the command in data-command;
// its text is the program's standard output, each byte read as code page 437.

// The slot files and the backup generations the program keeps beside them (.BAK, .B01 to
// .B99, .ORG): every run of a slot gets them all, as the native program finds them.
const SLOT_FILE = /^(save[0-5])\/((?:savetree|savevars)\.(?:dat|bak|org|b[0-9]{2}))$/i;
const SPELLS_FILE = /^(arena2)\/(spells\.std)$/i;
const GAME_FILE = /^(?:(.*)\/)?((?:save[0-5]\/(?:savetree|savevars)\.(?:dat|bak|org|b[0-9]{2}))|(?:arena2\/spells\.std))$/i;

const state = {
  game: null, // { name, files: Map(path inside the folder -> bytes) }
  handle: null, // the folder's FileSystemDirectoryHandle when the browser gave one
  slots: [], // slot numbers with a SAVETREE.DAT
  slot: null,
  usage: "", // the usage text (the field list and the guild groups come from it)
  pending: new Map(), // files written by edits and not saved yet: path -> bytes
  removed: new Set(), // backups that edits removed (the oldest generations) and not yet the folder
};

const $ = (id) => document.getElementById(id);

function setStatus(text) {
  $("status").textContent = text;
}

function element(tag, attributes = {}, children = []) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === "text") node.textContent = value;
    else if (name === "class") node.className = value;
    else node.setAttribute(name, value);
  }
  for (const child of children) node.append(child);
  return node;
}

// ---- Opening a game folder ----

/** Keeps the game files among paths like "demo/SAVE0/SAVETREE.DAT": folder name and files. */
function gameFromEntries(entries) {
  let prefix = null;
  const files = new Map();
  for (const [path, source] of entries) {
    const match = GAME_FILE.exec(path);
    if (!match) continue;
    const folder = match[1] || "";
    if (prefix === null) prefix = folder;
    if (folder !== prefix) continue;
    files.set(match[2], source);
  }
  if (prefix === null) return null;
  const name = prefix.split("/").pop() || "game";
  return { name, files };
}

async function readSources(files) {
  const read = new Map();
  for (const [path, source] of files) {
    read.set(path, new Uint8Array(await source.arrayBuffer()));
  }
  return read;
}

async function openFiles(fileList) {
  const entries = [];
  for (const file of fileList) entries.push([file.webkitRelativePath || file.name, file]);
  const found = gameFromEntries(entries);
  await openGame(found, null);
}

/** Reads the game files below a directory handle (a picked folder, a drop, or OPFS). */
async function openDirectoryHandle(handle) {
  const files = new Map();
  for await (const [name, entry] of handle.entries()) {
    if (entry.kind !== "directory" || !/^(save[0-5]|arena2)$/i.test(name)) continue;
    for await (const [fileName, fileEntry] of entry.entries()) {
      const path = name + "/" + fileName;
      if (fileEntry.kind === "file" && (SLOT_FILE.test(path) || SPELLS_FILE.test(path))) {
        files.set(path, await fileEntry.getFile());
      }
    }
  }
  await openGame(files.size ? { name: handle.name || "game", files } : null, handle);
}

/** Reads a dropped folder through the entries API (every browser). */
async function openDroppedEntry(root) {
  const list = (directory) =>
    new Promise((resolve, reject) => {
      const reader = directory.createReader();
      const all = [];
      const next = () =>
        reader.readEntries((batch) => {
          if (batch.length === 0) resolve(all);
          else {
            all.push(...batch);
            next();
          }
        }, reject);
      next();
    });
  const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));
  const files = new Map();
  for (const entry of await list(root)) {
    if (!entry.isDirectory || !/^(save[0-5]|arena2)$/i.test(entry.name)) continue;
    for (const child of await list(entry)) {
      const path = entry.name + "/" + child.name;
      if (child.isFile && (SLOT_FILE.test(path) || SPELLS_FILE.test(path))) {
        files.set(path, await fileOf(child));
      }
    }
  }
  await openGame(files.size ? { name: root.name, files } : null, null);
}

async function openGame(found, handle) {
  if (!found) {
    setStatus("No SAVE0 to SAVE5 folder with a SAVETREE.DAT was found there.");
    return;
  }
  setStatus("Reading " + found.name + "…");
  state.game = { name: found.name, files: await readSources(found.files) };
  state.handle = handle;
  state.pending = new Map();
  state.removed = new Set();
  state.slots = [];
  for (const path of state.game.files.keys()) {
    const match = /^save([0-5])\/savetree\.dat$/i.exec(path);
    if (match) state.slots.push(Number(match[1]));
  }
  state.slots.sort();
  state.usage = cp437Text((await runEngine([], state.game)).stdout);
  await showSlots();
  setStatus(
    "Opened " + found.name + ": " + state.slots.length + " slot" + (state.slots.length === 1 ? "" : "s") +
      (handle ? ", with write access." : "."));
  if (state.slots.length) await chooseSlot(state.slots[0]);
}

/** The files one run of a slot needs: its SAVEn folder and ARENA2/SPELLS.STD. */
function slotGame(slot) {
  const files = new Map();
  for (const [path, bytes] of state.game.files) {
    const folder = path.split("/")[0].toLowerCase();
    if (folder === "save" + slot || folder === "arena2") files.set(path, bytes);
  }
  return { name: state.game.name, files };
}

function run(args, slot) {
  return runEngine(args.map(String), slotGame(slot === undefined ? state.slot : slot));
}

// ---- Slots ----

/** The slot as the engine's JSON document (skry --json SLOT), or null when it cannot be read. */
async function slotDocument(slot) {
  const result = await run(["--json", slot], slot);
  if (result.status !== 0 || !result.stdout.length) return null;
  return JSON.parse(new TextDecoder("utf-8").decode(result.stdout));
}

function slotLabel(button, json) {
  const character = json && json.character;
  button.querySelector(".slot-name").textContent = character
    ? character.name + ", " + [character.race, character.class].filter(Boolean).join(" ")
    : "cannot be read";
  button.querySelector(".slot-level").textContent = character ? "level " + character.level : "";
}

async function showSlots() {
  const list = $("slot-list");
  list.textContent = "";
  for (const slot of state.slots) {
    const button = element("button", {
      type: "button",
      class: "slot",
      role: "radio",
      "aria-checked": "false",
      "data-slot": String(slot),
    });
    button.append(
      element("span", { class: "slot-number", text: "SAVE" + slot }),
      element("span", { class: "slot-name" }),
      element("span", { class: "slot-level" }));
    slotLabel(button, await slotDocument(slot));
    button.addEventListener("click", () => chooseSlot(slot));
    list.append(button);
  }
  $("slots").hidden = state.slots.length === 0;
}

async function chooseSlot(slot) {
  state.slot = slot;
  for (const button of document.querySelectorAll("#slot-list .slot")) {
    const chosen = button.dataset.slot === String(slot);
    button.setAttribute("aria-checked", chosen ? "true" : "false");
    button.tabIndex = chosen ? 0 : -1;
  }
  $("views").hidden = false;
  await renderViews();
  await prepareEditForm();
}

// ---- Views ----

/** An argument as a POSIX shell takes it: quoted when it holds anything but plain characters. */
function shellWord(word) {
  return /^[A-Za-z0-9_@%+=:,.\/-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
}

function commandLine(args) {
  return ["skry", ...args.map((arg) => shellWord(String(arg)))].join(" ");
}

/** The output of a run as the page shows it: the command line, the text, then any errors. */
function renderRun(container, args, result) {
  container.textContent = "";
  const command = commandLine(args);
  container.append(
    element("p", { class: "command" }, [element("span", { class: "prompt", text: "$ " }), element("code", { text: command })]));
  container.append(
    element("pre", { class: "output", "data-command": command, tabindex: "0", text: cp437Text(result.stdout) }));
  if (result.stderr.length || result.status !== 0) {
    container.append(
      element("pre", {
        class: "errors",
        "data-errors": command,
        text: cp437Text(result.stderr) + (result.status !== 0 ? "(exit status " + result.status + ")" : ""),
      }));
  }
}

function viewArguments(view, slot) {
  if (view === "usage") return [];
  if (view === "sheet") return [slot];
  return [view, slot];
}

async function renderViews() {
  for (const panel of document.querySelectorAll(".panel[data-view]")) {
    const args = viewArguments(panel.dataset.view, state.slot);
    renderRun(panel, args, await run(args));
  }
  $("chunk-output").textContent = "";
}

async function dumpChunks(event) {
  event.preventDefault();
  const numbers = $("chunk-numbers").value.split(/[\s,]+/).filter(Boolean);
  const args = ["-x", state.slot, ...numbers];
  renderRun($("chunk-output"), args, await run(args));
}

function selectTab(tab, focus) {
  for (const other of document.querySelectorAll('[role="tab"]')) {
    const selected = other === tab;
    other.setAttribute("aria-selected", selected ? "true" : "false");
    other.tabIndex = selected ? 0 : -1;
    $(other.getAttribute("aria-controls")).hidden = !selected;
  }
  if (focus) tab.focus();
}

function tabKeys(event) {
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  const at = tabs.indexOf(document.activeElement);
  if (at < 0) return;
  const moves = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: tabs.length - 1 };
  if (!(event.key in moves)) return;
  event.preventDefault();
  selectTab(tabs[(moves[event.key] + tabs.length) % tabs.length], true);
}

function slotKeys(event) {
  const buttons = [...document.querySelectorAll("#slot-list .slot")];
  const at = buttons.indexOf(document.activeElement);
  if (at < 0 || !["ArrowRight", "ArrowDown", "ArrowLeft", "ArrowUp"].includes(event.key)) return;
  event.preventDefault();
  const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : -1;
  const next = buttons[(at + step + buttons.length) % buttons.length];
  next.focus();
  next.click();
}

// ---- Editing ----

/** The guild groups "-g" takes: letter and name, from the usage text. */
function guildGroups() {
  const groups = new Map();
  for (const match of state.usage.matchAll(/-g([a-z]) to revoke a (.*?) ?membership/g)) groups.set(match[1], match[2]);
  return groups;
}

/** An input for one field of the player record, holding its current value. */
function fieldInput(name, value) {
  const id = "field-" + name.replace(/[^A-Za-z0-9]/g, "_");
  const label = element("label", { for: id, text: name });
  let input;
  if (typeof value === "boolean") {
    input = element("input", { type: "checkbox", id, "data-field": name });
    input.checked = value;
    input.defaultChecked = value;
  } else {
    input = element("input", { type: "text", id, "data-field": name, autocomplete: "off", spellcheck: "false" });
    if (typeof value === "number") input.inputMode = "numeric";
    input.value = value === null || value === undefined ? "" : String(value);
    input.defaultValue = input.value;
  }
  return element("div", { class: typeof value === "boolean" ? "field check" : "field" }, [label, input]);
}

/** The form of the modifiable fields, with the values the engine reads from the slot. */
async function prepareEditForm() {
  const json = await slotDocument(state.slot);
  const player = (json && json.player) || {};
  const groups = $("field-groups");
  groups.textContent = "";
  const named = new Set(FIELD_GROUPS.flatMap((group) => group.fields));
  const rest = Object.keys(player).filter((name) => !named.has(name));
  FIELD_GROUPS.forEach((group, index) => {
    const fields = group.fields.filter((name) => name in player);
    if (index === FIELD_GROUPS.length - 1) fields.push(...rest);
    if (!fields.length) return;
    const details = element("details", { class: "field-group" });
    if (index === 0) details.open = true;
    details.append(element("summary", { text: group.title }));
    const grid = element("div", { class: "field-grid" });
    for (const name of fields) grid.append(fieldInput(name, player[name]));
    details.append(grid);
    groups.append(details);
  });
  $("field-form").hidden = !json || !json.player;

  const boxes = $("guild-boxes");
  boxes.textContent = "";
  const names = guildGroups();
  const memberships = ((json && json.guilds) || []).filter((guild) => guild && guild.group);
  for (const guild of memberships) {
    const id = "guild-" + guild.factionId;
    const text = guild.name + (guild.title ? " (" + guild.title + ")" : "") + " — " + (names.get(guild.group) || guild.group);
    boxes.append(
      element("label", { class: "check", for: id }, [
        element("input", { type: "checkbox", id, value: guild.group, "data-group": guild.group }),
        " " + text,
      ]));
  }
  $("affiliations").textContent = memberships.length
    ? "Leaving a guild leaves every guild of its group (-g takes groups)."
    : "The character belongs to no guild.";
  await prepareBackups();
  $("leave-guilds").disabled = memberships.length === 0;
  document.querySelector('[data-preview="guilds"]').disabled = memberships.length === 0;
}

/** The slot's backups as --backups lists them, with an Undo and a Preview for each. */
async function prepareBackups() {
  const args = ["--backups", state.slot];
  const result = await run(args);
  renderRun($("backup-output"), args, result);
  const buttons = $("backup-buttons");
  buttons.textContent = "";
  for (const match of cp437Text(result.stdout).matchAll(/^-- ([0-9]{2}|ORG) /gm)) {
    const name = match[1];
    const undo = element("button", { type: "button", "data-undo": name, text: "Undo to backup " + name });
    undo.addEventListener("click", () => runEdit(["--undo", state.slot, name]).catch(showError));
    const preview = element("button", { type: "button", class: "preview", "data-preview-undo": name, text: "Preview" });
    preview.addEventListener("click", () => previewEdit(["--undo", state.slot, name]).catch(showError));
    buttons.append(element("span", { class: "edit-pair" }, [undo, preview]));
  }
}

/** The pairs of the fields whose value the player changed, in the order of the form. */
function fieldArguments() {
  const pairs = [];
  for (const input of $("field-groups").querySelectorAll("[data-field]")) {
    if (input.type === "checkbox") {
      if (input.checked !== input.defaultChecked) pairs.push(input.dataset.field, input.checked ? "Yes" : "No");
    } else if (input.value !== input.defaultValue) {
      pairs.push(input.dataset.field, input.value.trim());
    }
  }
  return pairs;
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = element("a", { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function sameBytes(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Runs an editing command, takes the slot files it wrote, and shows what it did. */
async function runEdit(args, outputs = []) {
  const slot = state.slot;
  const given = slotGame(slot);
  const result = await run(args);
  const container = $("edit-result");
  renderRun(container, args, result);
  const prefix = state.game.name + "/";
  const written = [];
  // The slot files and their backups as the run left them: the next run finds them so.
  for (const [path, bytes] of result.files) {
    if (!path.startsWith(prefix)) continue;
    const inner = path.slice(prefix.length);
    if (!SLOT_FILE.test(inner) || sameBytes(given.files.get(inner), bytes)) continue;
    written.push(inner);
    state.game.files.set(inner, bytes);
    state.pending.set(inner, bytes);
    state.removed.delete(inner);
  }
  for (const inner of given.files.keys()) {
    if (result.files.has(prefix + inner) || !SLOT_FILE.test(inner)) continue;
    written.push(inner + " (removed)");
    state.game.files.delete(inner);
    state.pending.delete(inner);
    state.removed.add(inner);
  }
  const made = [];
  for (const name of outputs) {
    if (result.files.has(name)) made.push([name, result.files.get(name)]);
  }
  if (written.length) {
    container.append(element("p", { class: "files-heading", text: "Files written: " + written.join(", ") }));
  }
  showPending(container);
  for (const [name, bytes] of made) {
    const button = element("button", { type: "button", class: "download", text: "Download " + name });
    button.addEventListener("click", () => download(name, bytes));
    container.append(element("p", {}, [button]));
  }
  if (written.length) {
    await renderViews();
    const button = document.querySelector('#slot-list .slot[data-slot="' + slot + '"]');
    if (button) slotLabel(button, await slotDocument(slot));
    await prepareEditForm();
  }
  return result;
}

/** Runs an editing command under --dry-run: what it would print, and no file taken. */
async function previewEdit(args) {
  const previewArgs = ["--dry-run", ...args];
  renderRun($("edit-result"), previewArgs, await run(previewArgs));
}

function showPending(container) {
  if (!state.pending.size) return;
  const box = element("div", { class: "pending" });
  box.append(element("p", { text: "Edited files not yet in the game folder:" }));
  const list = element("ul");
  for (const [path, bytes] of state.pending) {
    const name = path.split("/").pop();
    const button = element("button", { type: "button", class: "download", "data-file": path, text: "Download " + name });
    button.addEventListener("click", () => download(name, bytes));
    list.append(element("li", {}, [element("code", { text: path }), " ", button]));
  }
  box.append(list);
  if (state.handle) {
    const save = element("button", { type: "button", id: "save-to-folder", text: "Save to the game folder" });
    save.addEventListener("click", () => saveToFolder(container));
    box.append(element("p", {}, [save]));
  } else if ("showDirectoryPicker" in window) {
    box.append(element("p", { class: "hint", text: "To save in place, open the folder with write access." }));
  }
  container.append(box);
}

/** The order the files go into the folder: backups, then SAVEVARS.DAT, SAVETREE.DAT last. */
function saveOrder(path) {
  if (!/\.dat$/i.test(path)) return 0;
  if (/savevars\.dat$/i.test(path)) return 1;
  return 2;
}

async function saveToFolder(container) {
  const handle = state.handle;
  const report = element("p", { class: "save-report", role: "status" });
  container.append(report);
  try {
    const mode = { mode: "readwrite" };
    if ((await handle.queryPermission(mode)) !== "granted" && (await handle.requestPermission(mode)) !== "granted") {
      report.textContent = "Write permission was not given: nothing was saved.";
      return;
    }
    const paths = [...state.pending.keys()].sort((a, b) => saveOrder(a) - saveOrder(b));
    const folders = new Map();
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind === "directory") folders.set(name.toLowerCase(), entry);
    }
    for (const path of paths) {
      const [folderName, fileName] = path.split("/");
      const folder = folders.get(folderName.toLowerCase());
      if (!folder) throw new Error(folderName + " is no longer in the game folder");
      const file = await folder.getFileHandle(fileName, { create: true });
      const writable = await file.createWritable();
      await writable.write(state.pending.get(path));
      await writable.close();
      state.pending.delete(path);
    }
    // The generations the edits dropped as too old go last, as the program drops them.
    for (const path of [...state.removed]) {
      const [folderName, fileName] = path.split("/");
      const folder = folders.get(folderName.toLowerCase());
      if (folder) await folder.removeEntry(fileName).catch((error) => {
        if (error.name !== "NotFoundError") throw error;
      });
      state.removed.delete(path);
    }
    report.textContent = "Saved to the game folder: " + paths.join(", ") + ".";
  } catch (error) {
    report.textContent = "Saving stopped: " + error.message + ". Files not saved: " + [...state.pending.keys()].join(", ");
  }
}

// ---- Wiring ----

function wire() {
  $("folder").addEventListener("change", (event) => openFiles(event.target.files).catch(showError));
  if ("showDirectoryPicker" in window) {
    const button = $("open-writable");
    button.hidden = false;
    button.addEventListener("click", async () => {
      try {
        const handle = await window.showDirectoryPicker({ mode: "readwrite" });
        await openDirectoryHandle(handle);
      } catch (error) {
        if (error.name !== "AbortError") showError(error);
      }
    });
  }
  const drop = $("drop");
  drop.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("over");
  });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    const item = event.dataTransfer.items && event.dataTransfer.items[0];
    if (!item) return;
    // Both must be asked for while the event lasts.
    const handlePromise = item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null;
    const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    (async () => {
      const handle = handlePromise ? await handlePromise : null;
      if (handle && handle.kind === "directory") await openDirectoryHandle(handle);
      else if (entry && entry.isDirectory) await openDroppedEntry(entry);
      else setStatus("Drop the game folder itself.");
    })().catch(showError);
  });

  for (const tab of document.querySelectorAll('[role="tab"]')) tab.addEventListener("click", () => selectTab(tab, false));
  document.querySelector(".tabs").addEventListener("keydown", tabKeys);
  $("slot-list").addEventListener("keydown", slotKeys);
  $("chunk-form").addEventListener("submit", (event) => dumpChunks(event).catch(showError));
  // Each edit's command line, or null when the form gives none; its Preview runs the same one.
  const fieldEdit = () => {
    const pairs = fieldArguments();
    return pairs.length ? [$("keep-dagger").checked ? "-P" : "-p", state.slot, ...pairs] : null;
  };
  const guildEdit = () => {
    const letters = [...new Set([...document.querySelectorAll("#guild-boxes input:checked")].map((box) => box.value))].sort().join("");
    return letters ? ["-g" + letters, state.slot] : null;
  };
  const questEdit = () =>
    $("quest-form").reportValidity() ? ["-q", state.slot, $("quest-item").value + "=" + $("quest-master").value] : null;
  const edits = { fields: fieldEdit, guilds: guildEdit, quest: questEdit };

  $("field-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const args = fieldEdit();
    if (args) runEdit(args).catch(showError);
  });
  for (const button of document.querySelectorAll("[data-action]")) {
    button.addEventListener("click", () => {
      const action = button.dataset.action;
      if (action === "-t") runEdit(["-tsheet.tcl", state.slot], ["sheet.tcl"]).catch(showError);
      else if (action === "-Q") runEdit(["-Q", state.slot], ["player.qbn"]).catch(showError);
      else runEdit([action, state.slot]).catch(showError);
    });
  }
  for (const button of document.querySelectorAll("[data-preview]")) {
    button.addEventListener("click", () => {
      const edit = edits[button.dataset.preview];
      const args = edit ? edit() : [button.dataset.preview, state.slot];
      if (args) previewEdit(args).catch(showError);
    });
  }
  $("leave-guilds").addEventListener("click", () => {
    const args = guildEdit();
    if (args) runEdit(args).catch(showError);
  });
  $("quest-form").addEventListener("submit", (event) => {
    event.preventDefault();
    runEdit(["-q", state.slot, $("quest-item").value + "=" + $("quest-master").value]).catch(showError);
  });
  loadEngine().catch(showError);
}

function showError(error) {
  setStatus("Something went wrong: " + (error && error.message ? error.message : error));
  console.error(error);
}

// The browser test opens an Origin Private File System folder through this, as a picked one.
window.skryPage = { openDirectoryHandle, state };

wire();
