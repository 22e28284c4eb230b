"use strict";
// The page: opens a game folder, shows each view as the command line prints it, and edits the
// slot through the same command line. Each view's <pre> carries the command in data-command;
// its text is the program's standard output, each byte read as code page 437. The engine
// (engine.js) holds the folder's files once a slot is opened: views and edits all run on them.

// The slot files, the backup generations the program keeps beside them (.BAK, .B01 to .B99,
// .ORG) and the slot's history: every run of a slot finds them all, as the native program does.
const SLOT_FILE = /^(save[0-5])\/((?:savetree|savevars)\.(?:dat|bak|org|b[0-9]{2})|skry\.his)$/i;
const SPELLS_FILE = /^(arena2)\/(spells\.std)$/i;
const GAME_FILE =
  /^(?:(.*)\/)?((?:save[0-5]\/(?:(?:savetree|savevars)\.(?:dat|bak|org|b[0-9]{2})|skry\.his))|(?:arena2\/spells\.std))$/i;
// What another editor leaves in a slot's folder while it works on it, or when it stopped
// halfway: the lock every run holds, and the journal of an edit of two files.
const LOCK_FILE = /^skry\.lck$/i;
const JOURNAL_FILE = /^skry\.jnl$/i;
const HISTORY_FILE = /^skry\.his$/i;
const GENERATION_FILE = /^(save[0-5])\/(?:savetree|savevars)\.b([0-9]{2})$/i;
/**
 * How many backup generations of a slot the page keeps in memory, each a whole copy of the
 * slot's file (its file system has no links): fewer than the engine's nine, for a large slot.
 */
const KEPT_GENERATIONS = 5;

const state = {
  engine: null,
  game: null, // { name, sources: Map(path inside the folder -> File) }
  handle: null, // the folder's FileSystemDirectoryHandle when the browser gave one
  stamps: new Map(), // path -> { size, lastModified } of each file as the page read it
  loaded: new Set(), // the paths whose bytes the engine holds
  slots: [], // slot numbers with a SAVETREE.DAT
  slot: null,
  sheets: new Map(), // slot -> the sheet run (its label and the form read it)
  views: new Map(), // "slot view" -> the run shown in that view's panel
  tables: null, // the form's tables, from the engine
  usage: null, // the usage run (the field list and the guild groups come from it)
  help: null, // the --help run (the long options the engine takes: --redo among them or not)
  form: null, // { slot, values } the edit form was made from
  pending: new Set(), // files written by edits and not saved yet
  removed: new Set(), // backups that edits removed (the oldest generations) and not saved yet
  letGo: new Map(), // slot -> the generations the page let go of, beyond KEPT_GENERATIONS
};

const $ = (id) => document.getElementById(id);

function setStatus(text) {
  $("status").textContent = text;
}

function element(tag, attributes = {}, children = []) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (name === "text") node.textContent = value;
    else if (name === "class") node.className = value;
    else node.setAttribute(name, value === true ? "" : value);
  }
  for (const child of children) node.append(child);
  return node;
}

// ---- The busy sign ----

/** The page's own tasks under way: an edit runs the engine several times, under one sign. */
let tasks = 0;
let engineBusy = false;

/** Runs work (a function giving a promise) as one task of the page, under the busy sign. */
function task(work) {
  tasks++;
  showBusy(engineBusy, null);
  const done = () => {
    tasks--;
    showBusy(engineBusy, null);
  };
  const running = Promise.resolve().then(work);
  running.then(done, done);
  return running;
}

/** A task started by the player: its failure goes to the status line. */
function act(work) {
  task(work).catch(showError);
}

/**
 * Shows or hides the busy sign, which stays while the engine or a task of the page works;
 * progress ({ phase, file, done, total }) says how far a run has come.
 */
function showBusy(busy, progress) {
  engineBusy = busy;
  const sign = $("busy");
  const bar = $("busy-progress");
  const text = $("busy-text");
  if (!busy && tasks === 0) {
    sign.hidden = true;
    return;
  }
  if (sign.hidden) {
    text.textContent = "Working…";
    bar.removeAttribute("value");
    sign.hidden = false;
  }
  if (progress && progress.total) {
    text.textContent = progress.phase + " " + progress.file + "…";
    bar.value = Math.min(1, progress.done / progress.total);
  } else if (progress) {
    text.textContent = progress.phase + " " + progress.file + ": " + mebibytes(progress.done) + "…";
    bar.removeAttribute("value");
  }
}

function mebibytes(bytes) {
  return (bytes / 1048576).toFixed(1) + " MiB";
}

function engine() {
  if (!state.engine) state.engine = new Engine(showBusy);
  return state.engine;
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

async function openFiles(fileList) {
  const entries = [];
  for (const file of fileList) entries.push([file.webkitRelativePath || file.name, file]);
  await openGame(gameFromEntries(entries), null);
}

/** Finds the game files below a directory handle (a picked folder, a drop, or OPFS). */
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

/** Finds the game files of a dropped folder through the entries API (every browser). */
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
  state.game = { name: found.name, sources: found.files };
  state.handle = handle;
  state.stamps = new Map();
  state.loaded = new Set();
  state.sheets = new Map();
  state.views = new Map();
  state.usage = null;
  state.form = null;
  state.pending = new Set();
  state.removed = new Set();
  state.letGo = new Map();
  state.slots = [];
  for (const path of found.files.keys()) {
    const match = /^save([0-5])\/savetree\.dat$/i.exec(path);
    if (match) state.slots.push(Number(match[1]));
  }
  state.slots.sort();
  clearEditResult();
  showPending();
  await engine().open(found.name);
  showSlots();
  if (!state.slots.length) {
    setStatus("No SAVE0 to SAVE5 folder with a SAVETREE.DAT was found in " + found.name + ".");
    return;
  }
  await chooseSlot(state.slots[0]);
  setStatus(
    "Opened " + found.name + ": " + state.slots.length + " slot" + (state.slots.length === 1 ? "" : "s") +
      (handle ? ", with write access." : "."));
  // The other slots are named in the chooser by their sheets, one after the other.
  for (const slot of state.slots) {
    if (state.game.sources !== found.files) return;
    if (!state.sheets.has(slot)) await slotSheet(slot);
  }
}

/** Hands the engine the files of a slot's folder and ARENA2 that it does not hold yet. */
async function loadSlot(slot) {
  const wanted = [];
  for (const [path, file] of state.game.sources) {
    const folder = path.split("/")[0].toLowerCase();
    if ((folder === "save" + slot || folder === "arena2") && !state.loaded.has(path)) wanted.push([path, file]);
  }
  if (!wanted.length) return;
  const files = [];
  for (const [path, file] of wanted) {
    files.push([path, await file.arrayBuffer()]);
    state.stamps.set(path, { size: file.size, lastModified: file.lastModified });
    state.loaded.add(path);
  }
  await engine().addFiles(files);
}

function run(args) {
  return engine().run(args);
}

// ---- Slots ----

/** The slot's sheet (skry SLOT), run once for each state of its files. */
async function slotSheet(slot) {
  if (!state.sheets.has(slot)) {
    await loadSlot(slot);
    const result = await run([slot]);
    state.sheets.set(slot, result);
    labelSlot(slot, result);
  }
  return state.sheets.get(slot);
}

/** The title line of a sheet ("Isolde Marrowick, the High Elf Runeblade") and its level. */
function sheetTitle(result) {
  if (result.status !== 0) return null;
  const title = result.text.split("\n").find((line) => line.trim() && !line.startsWith("--"));
  const level = /\bLevel (\d+)/.exec(result.text);
  return title ? { title: title.trim(), level: level ? level[1] : "" } : null;
}

function labelSlot(slot, result) {
  const button = document.querySelector('#slot-list .slot[data-slot="' + slot + '"]');
  if (!button) return;
  const title = sheetTitle(result);
  button.querySelector(".slot-name").textContent = title ? title.title : "cannot be read";
  button.querySelector(".slot-level").textContent = title && title.level ? "level " + title.level : "";
}

function showSlots() {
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
      element("span", { class: "slot-name", text: "…" }),
      element("span", { class: "slot-level" }));
    button.addEventListener("click", () => act(() => chooseSlot(slot)));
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
  state.itemForm = null;
  $("item-form").hidden = true;
  clearPanels();
  clearEditResult();
  await showPanel(selectedPanel());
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
  container.append(element("pre", { class: "output", "data-command": command, tabindex: "0", text: result.text }));
  if (result.stderr.length || result.status !== 0) {
    container.append(
      element("pre", {
        class: "errors",
        "data-errors": command,
        text: result.errors + (result.status !== 0 ? "(exit status " + result.status + ")" : ""),
      }));
  }
}

function viewArguments(view, slot) {
  if (view === "usage") return [];
  if (view === "sheet") return [slot];
  return [view, slot];
}

function selectedPanel() {
  const tab = document.querySelector('[role="tab"][aria-selected="true"]');
  return $(tab.getAttribute("aria-controls"));
}

/** Empties every panel: each is made again when it is next shown. */
function clearPanels() {
  for (const panel of document.querySelectorAll(".panel[data-view]")) {
    panel.textContent = "";
    delete panel.dataset.shows;
  }
  $("chunk-output").textContent = "";
  delete $("panel-edit").dataset.shows;
}

/** Makes a panel's text for the chosen slot, unless it shows it already. */
async function showPanel(panel) {
  const slot = state.slot;
  const key = String(slot);
  if (panel.dataset.shows === key) return;
  if (panel.id === "panel-edit") {
    await prepareEditForm();
  } else if (panel.dataset.view) {
    const view = panel.dataset.view;
    const args = viewArguments(view, slot);
    let result;
    if (view === "sheet") result = await slotSheet(slot);
    else if (view === "usage") result = await usageRun();
    else {
      await loadSlot(slot);
      result = await run(args);
    }
    if (state.slot !== slot) return;
    renderRun(panel, args, result);
    if (view === "-i" || view === "-I") addItemEdits(panel, result.text);
  }
  panel.dataset.shows = key;
}

async function usageRun() {
  if (!state.usage) state.usage = await run([]);
  return state.usage;
}

async function dumpChunks() {
  const numbers = $("chunk-numbers").value.split(/[\s,]+/).filter(Boolean);
  const args = ["-x", state.slot, ...numbers];
  await loadSlot(state.slot);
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
  if (state.slot !== null) act(() => showPanel($(tab.getAttribute("aria-controls"))));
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

// ---- The edit form ----

/** The guild groups "-g" takes: letter and name, from the usage text. */
function guildGroups(usage) {
  const groups = new Map();
  for (const match of usage.matchAll(/-g([a-z]) to revoke a (.*?) ?membership/g)) groups.set(match[1], match[2]);
  return groups;
}

/** The lines under a heading of the sheet, up to the next empty line. */
function sheetSection(text, heading) {
  const lines = text.split("\n");
  const at = lines.findIndex((line) => line.trim() === heading);
  if (at < 0) return [];
  const section = [];
  for (let i = at + 1; i < lines.length && lines[i].trim(); i++) section.push(lines[i].trim());
  return section;
}

/**
 * The player record's fields as --json reads them, from the record -x dumps (the whole
 * document lists every item as well: tens of megabytes for a large slot). A record that -x
 * cannot name, beyond its 16-bit chunk numbers, is read from the document after all.
 */
async function playerValues(slot, sheet) {
  const chunk = /^-- SaveTree player record is (\d+) at /m.exec(sheet.text);
  if (!chunk) return null;
  const dump = Number(chunk[1]) < 32768 ? await run(["-x", slot, chunk[1]]) : null;
  const hex = dump && dump.status === 0 && dump.text.split("\n").find((line) => /^([0-9a-f]{2})+$/.test(line));
  if (!hex) {
    const json = await run(["--json", slot]);
    return json.status === 0 ? JSON.parse(new TextDecoder().decode(json.stdout)).player : null;
  }
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
  return engine().playerFields(bytes);
}

function fieldId(key) {
  return "field-" + key.replace(/[^A-Za-z0-9]/g, "_");
}

/** What a field takes, as the form states it beside the field. */
function limitText(field) {
  const dagger = field.dagger ? "; enters the difficulty dagger" : "";
  if (field.coded) return "one of the sheet's choices" + dagger;
  if (field.kind === "number") return field.min + " to " + field.max + dagger;
  if (field.kind === "text") return "at most " + field.bytes + " characters of code page 437" + dagger;
  return "Yes when ticked" + dagger;
}

/** An input for one field of the player record, holding its current value. */
function fieldInput(field, value) {
  const id = fieldId(field.key);
  const described = id + "-limit " + id + "-error";
  const label = element("label", { for: id }, [
    element("span", { class: "field-label", text: field.label }),
    " ",
    element("span", { class: "field-key", text: field.key }),
  ]);
  let input;
  if (field.kind === "flag") {
    input = element("input", { type: "checkbox", id, "data-field": field.key, "aria-describedby": described });
    input.checked = value === true;
    input.defaultChecked = input.checked;
  } else if (field.coded) {
    input = element("select", { id, "data-field": field.key, "aria-describedby": described });
    const choices =
      field.coded === "gender"
        ? state.tables.genders.map((word, bit) => [(value & ~1) | bit, word])
        : state.tables.races.map((name, code) => [code, name]);
    if (!choices.some(([code]) => code === value)) choices.unshift([value, field.label + " " + value]);
    for (const [code, word] of choices) {
      const option = element("option", { value: String(code), text: word });
      option.defaultSelected = code === value;
      input.append(option);
    }
  } else if (field.kind === "number") {
    input = element("input", {
      type: "number",
      id,
      "data-field": field.key,
      min: String(field.min),
      max: String(field.max),
      step: "1",
      autocomplete: "off",
      "aria-describedby": described,
    });
    input.value = value === null || value === undefined ? "" : String(value);
    input.defaultValue = input.value;
  } else {
    input = element("input", {
      type: "text",
      id,
      "data-field": field.key,
      autocomplete: "off",
      spellcheck: "false",
      "aria-describedby": described,
    });
    input.value = value === null || value === undefined ? "" : String(value);
    input.defaultValue = input.value;
  }
  return element("div", { class: "field field-" + field.kind }, [
    field.kind === "flag" ? element("span", { class: "field-input" }, [input, label]) : label,
    field.kind === "flag" ? "" : input,
    element("span", { class: "field-limit", id: id + "-limit", text: limitText(field) }),
    element("span", { class: "field-error", id: id + "-error" }),
  ]);
}

/** The edit tab for the chosen slot: the form of the fields, the guild groups, the backups. */
async function prepareEditForm() {
  const slot = state.slot;
  if (!state.tables) state.tables = await engine().tables();
  const usage = await usageRun();
  const sheet = await slotSheet(slot);
  const values = sheet.status === 0 ? await playerValues(slot, sheet) : null;
  if (state.slot !== slot) return;
  state.form = { slot, values };
  const fields = new Map(state.tables.fields.map((field) => [field.key, field]));
  const groups = $("field-groups");
  // The groups the player opened stay open when the form is made again after an edit.
  const open = new Set([...groups.querySelectorAll("details[open] summary")].map((summary) => summary.textContent));
  const again = groups.childElementCount > 0;
  groups.textContent = "";
  if (values) {
    const named = new Set(FIELD_GROUPS.flatMap((group) => group.fields));
    const rest = [...fields.keys()].filter((key) => !named.has(key));
    FIELD_GROUPS.forEach((group, index) => {
      const keys = group.fields.filter((key) => fields.has(key) && key in values);
      if (index === FIELD_GROUPS.length - 1) keys.push(...rest.filter((key) => key in values));
      if (!keys.length) return;
      const details = element("details", { class: "field-group" });
      details.open = again ? open.has(group.title) : index === 0;
      details.append(element("summary", { text: group.title }));
      const grid = element("div", { class: "field-grid" });
      for (const key of keys) grid.append(fieldInput(fields.get(key), values[key]));
      details.append(grid);
      groups.append(details);
    });
  }
  $("field-form").hidden = !values;
  $("dagger-now").textContent = daggerNow(sheet.text);
  $("recompute-dagger").checked = false;
  updateDaggerPlan();

  const boxes = $("guild-boxes");
  boxes.textContent = "";
  const affiliations = sheetSection(sheet.text, "Affiliations").filter((line) => !/^\*+\s+None\s+\*+$/.test(line));
  for (const [letter, name] of guildGroups(usage.text)) {
    const id = "guild-" + letter;
    boxes.append(
      element("label", { class: "check", for: id }, [
        element("input", { type: "checkbox", id, value: letter, "data-group": letter }),
        " " + name + " (-g" + letter + ")",
      ]));
  }
  const list = $("affiliations");
  list.textContent = "";
  if (affiliations.length) {
    list.append(element("p", { text: "The sheet lists these affiliations:" }));
    list.append(element("ul", {}, affiliations.map((line) => element("li", { text: line }))));
    list.append(
      element("p", {
        class: "hint",
        text: "Tick the groups to leave: -g takes a group and leaves every guild of it. Preview names the guilds it would leave.",
      }));
  } else {
    list.append(element("p", { text: "The character belongs to no guild." }));
  }
  $("leave-guilds").disabled = affiliations.length === 0;
  document.querySelector('[data-preview="guilds"]').disabled = affiliations.length === 0;
  await prepareBackups();
}

/** The dagger lines of the sheet, as one sentence for the form. */
function daggerNow(text) {
  const inUse = /Difficulty dagger in use:\s+(\S+) \((-?\d+)\)/.exec(text);
  const calculated = /Calculated difficulty dagger:\s+(\S+) \((-?\d+)/.exec(text);
  if (!inUse || !calculated) return "";
  return (
    "The difficulty dagger in use is " + inUse[1] + " (" + inUse[2] + "); recomputed from the fields it would be " +
    calculated[1] + " (" + calculated[2] + ").");
}

/**
 * The slot's backups as --backups lists them, with an Undo and a Preview for each, and the
 * history: what made each generation, as its line says after "before", with a step back
 * (--undo) and a step forward (--redo) where the engine takes them.
 */
async function prepareBackups() {
  const args = ["--backups", state.slot];
  const result = await run(args);
  renderRun($("backup-output"), args, result);
  const letGo = state.letGo.get(state.slot) || [];
  $("backups-let-go").textContent = letGo.length
    ? "The page keeps the newest " + KEPT_GENERATIONS + " generations in memory, each a whole copy of the slot: it let go of " +
      letGo.join(", ") + ". Those its edits made will not be saved; those of the game folder stay there."
    : "";
  const pair = (label, attributes, edit) => {
    const button = element("button", { type: "button", ...attributes, text: label });
    button.addEventListener("click", () => act(() => runEdit(edit)));
    const previewAttributes = Object.fromEntries(Object.entries(attributes).map(([name, value]) => [name.replace(/^data-/, "data-preview-"), value]));
    const preview = element("button", { type: "button", class: "preview", ...previewAttributes, text: "Preview" });
    preview.addEventListener("click", () => act(() => previewEdit(edit)));
    return element("span", { class: "edit-pair" }, [button, preview]);
  };
  const steps = $("history-steps");
  steps.textContent = "";
  if (!state.help) state.help = await run(["--help"]);
  if (/^ +--redo /m.test(state.help.text)) {
    steps.append(
      pair("Undo: one edit back", { "data-step": "undo" }, ["--undo", state.slot]),
      pair("Redo: one edit forward", { "data-step": "redo" }, ["--redo", state.slot]));
  }
  const history = $("history");
  history.textContent = "";
  const buttons = $("backup-buttons");
  buttons.textContent = "";
  for (const match of result.text.matchAll(/^-- ([0-9]{2}|ORG) .*$/gm)) {
    const name = match[1];
    const made = /before `(.*)`$/.exec(match[0]);
    if (made) history.append(element("li", { "data-generation": name }, [name + ": the state before ", element("code", { text: made[1] })]));
    buttons.append(pair("Undo to backup " + name, { "data-undo": name }, ["--undo", state.slot, name]));
  }
  history.hidden = history.childElementCount === 0;
}

// ---- Items ----

/** The largest value of an item's or a potion's field that --item takes. */
const ITEM_FIELD_MAX = 65535;

/** The item and potion lines of a listing, by chunk number as it prints them ("Item  12"). */
function itemLines(text) {
  return new Map([...text.matchAll(/^Item +(\d+).*$/gm)].map((match) => [match[1], match[0]]));
}

/**
 * An Edit button for each item and potion line of a listing, in a list of their own beside its
 * text, which stays as the command prints it.
 */
function addItemEdits(panel, text) {
  const lines = itemLines(text);
  if (!lines.size) return;
  const buttons = element("div", { class: "item-edits" });
  for (const [chunk, line] of lines) {
    buttons.append(
      element("button", { type: "button", "data-edit-item": chunk, "aria-label": "Edit " + line.replace(/ +/g, " "), text: "Edit " + chunk }));
  }
  // One listener for the whole list: a slot's listing can have thousands of lines.
  buttons.addEventListener("click", (event) => {
    const button = event.target.closest("[data-edit-item]");
    if (button) act(() => openItemForm(button.dataset.editItem, lines.get(button.dataset.editItem)));
  });
  panel.append(
    element("section", { class: "item-list", "aria-label": "Edit an item" }, [
      element("h3", { text: "Edit an item (--item)" }),
      element("p", { class: "hint", text: "Each button edits the item or potion of the listing's line with its chunk number." }),
      buttons,
    ]));
}

/** "potion" or "item" for a chunk of a listing: the record's type byte as -x dumps it. */
async function itemKind(slot, chunk, line) {
  const dump = Number(chunk) < 32768 ? await run(["-x", slot, chunk]) : null;
  const hex = dump && dump.status === 0 && dump.text.split("\n").find((text) => /^([0-9a-f]{2})+$/.test(text));
  if (hex) return parseInt(hex.slice(0, 2), 16) === 31 ? "potion" : "item";
  // A chunk -x cannot name: a potion's description is "Potion of " and its name.
  return /^Item +\d+\S* +Potion of /.test(line) ? "potion" : "item";
}

/** The fields --item changes, with the values the listing line shows (null where it shows none). */
function itemFields(kind, line) {
  const value = /\[(\d+)\]$/.exec(line);
  const fields = [{ key: "value", label: "Resale value", current: value ? value[1] : null }];
  if (kind === "potion") return fields;
  const uses = /\((\d+)\/(\d+)\)(?: \[\d+\])?$/.exec(line);
  const none = /\(--\)(?: \[\d+\])?$/.test(line);
  fields.push({ key: "uses", label: "Uses", current: uses ? uses[1] : null });
  fields.push({ key: "maxUses", label: "Maximum uses", current: uses ? uses[2] : none ? "0" : null });
  return fields;
}

/** Fills the item form for one chunk of a listing and brings it into sight on the Edit tab. */
async function openItemForm(chunk, line) {
  const slot = state.slot;
  await loadSlot(slot);
  const kind = await itemKind(slot, chunk, line);
  if (state.slot !== slot) return;
  state.itemForm = { slot, chunk, kind };
  $("item-line").textContent = line;
  const fields = $("item-fields");
  fields.textContent = "";
  for (const field of itemFields(kind, line)) {
    const id = "item-field-" + field.key;
    const input = element("input", {
      type: "number",
      id,
      "data-item-field": field.key,
      min: "0",
      max: String(ITEM_FIELD_MAX),
      step: "1",
      autocomplete: "off",
      "aria-describedby": id + "-limit " + id + "-error",
    });
    input.value = field.current === null ? "" : field.current;
    input.defaultValue = input.value;
    fields.append(
      element("div", { class: "field field-number" }, [
        element("label", { for: id }, [
          element("span", { class: "field-label", text: field.label }),
          " ",
          element("span", { class: "field-key", text: field.key }),
        ]),
        input,
        element("span", { class: "field-limit", id: id + "-limit", text: "0 to " + ITEM_FIELD_MAX }),
        element("span", { class: "field-error", id: id + "-error" }),
      ]));
  }
  $("item-kind").textContent = kind === "potion" ? "A potion: its resale value." : "An item: its resale value, uses and maximum uses.";
  $("item-form").hidden = false;
  selectTab($("tab-edit"), false);
  $("item-form").scrollIntoView({ block: "center" });
  fields.querySelector("input").focus({ preventScroll: true });
}

/**
 * The --item command line of the item form, or null when it gives none: then the result line
 * says why, and each field that is refused says so beside it. Only the fields changed are sent.
 */
function itemEdit() {
  const form = state.itemForm;
  if (!form || form.slot !== state.slot) {
    showSummary("unchanged", "Nothing to change: choose an item's Edit in the Possessions or All items view.");
    return null;
  }
  const pairs = [];
  const problems = [];
  for (const input of $("item-fields").querySelectorAll("[data-item-field]")) {
    $(input.id + "-error").textContent = "";
    input.removeAttribute("aria-invalid");
    const typed = input.value.trim();
    if (!input.validity.badInput && typed === input.defaultValue) continue;
    const label = input.labels[0].querySelector(".field-label").textContent;
    if (input.validity.badInput || !/^-?[0-9]+$/.test(typed)) {
      problems.push([input, label + ": a whole number from 0 to " + ITEM_FIELD_MAX + " is needed."]);
    } else if (Number(typed) < 0 || Number(typed) > ITEM_FIELD_MAX) {
      problems.push([input, label + ": " + typed + " is outside 0 to " + ITEM_FIELD_MAX + "."]);
    } else {
      pairs.push(input.dataset.itemField, String(Number(typed)));
    }
  }
  if (problems.length) {
    for (const [input, reason] of problems) {
      input.setAttribute("aria-invalid", "true");
      $(input.id + "-error").textContent = reason;
    }
    showSummary("refused", "Not run: " + problems.map(([, reason]) => reason).join(" "));
    problems[0][0].focus({ preventScroll: true });
    return null;
  }
  if (!pairs.length) {
    showSummary("unchanged", "Nothing to change: every field holds the item's value.");
    return null;
  }
  return ["--item", state.slot, form.chunk, ...pairs];
}

/** Applies the item form, then fills it again from the line the edit prints for the item. */
async function applyItemEdit(args) {
  const form = state.itemForm;
  const result = await runEdit(args);
  const line = result.status === 0 && result.text.split("\n").find((text) => /^Item +\d+/.test(text));
  if (line && state.itemForm === form) await openItemForm(form.chunk, line);
}

/**
 * The changes of the form in its order: { pairs (key, value, ...), changed (keys), problems
 * ([input, reason]) }. A negative number goes as the change from the current value, since the
 * command line reads a leading "-" as a decrease.
 */
function formChanges() {
  const fields = new Map(state.tables.fields.map((field) => [field.key, field]));
  const values = (state.form && state.form.values) || {};
  const pairs = [];
  const changed = [];
  const problems = [];
  for (const input of $("field-groups").querySelectorAll("[data-field]")) {
    const key = input.dataset.field;
    const field = fields.get(key);
    const current = values[key];
    if (input.type === "checkbox") {
      if (input.checked !== current) pairs.push(key, input.checked ? "Yes" : "No");
      else continue;
    } else if (input.tagName === "SELECT") {
      if (Number(input.value) === current) continue;
      pairs.push(key, input.value);
    } else if (field.kind === "number") {
      const typed = input.value.trim();
      if (!input.validity.badInput && typed === String(current)) continue;
      if (input.validity.badInput || !/^-?[0-9]+$/.test(typed)) {
        problems.push([input, field.label + ": a whole number from " + field.min + " to " + field.max + " is needed."]);
        continue;
      }
      const number = Number(typed);
      if (number < field.min || number > field.max) {
        problems.push([input, field.label + ": " + typed + " is outside " + field.min + " to " + field.max + "."]);
        continue;
      }
      if (number === current) continue;
      const change = number - current;
      pairs.push(key, number >= 0 ? String(number) : (change > 0 ? "+" : "") + String(change));
    } else {
      if (input.value === current) continue;
      const missing = missingFromCp437(input.value);
      if (missing !== null) {
        problems.push([input, field.label + ": " + missing + " is not in code page 437, the game's characters."]);
        continue;
      }
      if (input.value.length > field.bytes) {
        problems.push([input, field.label + ": at most " + field.bytes + " characters fit (" + input.value.length + " given)."]);
        continue;
      }
      pairs.push(key, input.value);
    }
    changed.push(key);
  }
  return { pairs, changed, problems };
}

/** -p or -P for the changes, and the sentence that says which and why. */
function daggerChoice(changed) {
  const fields = new Map(state.tables.fields.map((field) => [field.key, field]));
  const label = (key) => fields.get(key).label;
  if (changed.includes("difficultyDagger")) {
    return { option: "-P", why: "The difficulty dagger is stored as you set it (-P)." };
  }
  const entering = changed.filter((key) => fields.get(key).dagger);
  if (entering.length) {
    return {
      option: "-p",
      why: "The difficulty dagger will be recomputed (-p): " + entering.map(label).join(", ") + (entering.length === 1 ? " enters it." : " enter it."),
    };
  }
  if ($("recompute-dagger").checked) return { option: "-p", why: "The difficulty dagger will be recomputed (-p), as ticked." };
  return {
    option: "-P",
    why: changed.length
      ? "The difficulty dagger stays as it is (-P): no field you changed enters it."
      : "The difficulty dagger stays as it is (-P) unless a field that enters it changes, or you tick the box.",
  };
}

function updateDaggerPlan() {
  if (!state.tables || !state.form) return;
  $("dagger-plan").textContent = daggerChoice(formChanges().changed).why;
}

/**
 * The command line of the form, or null when it gives none: then the result line says why,
 * and each field that is refused says so beside it.
 */
function fieldEdit() {
  for (const error of $("field-groups").querySelectorAll(".field-error")) error.textContent = "";
  for (const input of $("field-groups").querySelectorAll("[aria-invalid]")) input.removeAttribute("aria-invalid");
  const { pairs, changed, problems } = formChanges();
  if (problems.length) {
    for (const [input, reason] of problems) {
      input.setAttribute("aria-invalid", "true");
      $(input.id + "-error").textContent = reason;
      const group = input.closest("details");
      if (group) group.open = true;
    }
    showSummary("refused", "Not run: " + problems.map(([, reason]) => reason).join(" "));
    problems[0][0].focus({ preventScroll: true });
    return null;
  }
  if (!pairs.length) {
    showSummary("unchanged", "Nothing to change: every field holds the slot's value.");
    return null;
  }
  return [daggerChoice(changed).option, state.slot, ...pairs];
}

// ---- Results ----

function clearEditResult() {
  $("result-summary").textContent = "";
  $("result-summary").dataset.result = "";
  $("edit-result").textContent = "";
}

/** The one-line summary of what an edit did, brought into view and announced. */
function showSummary(kind, text) {
  const summary = $("result-summary");
  summary.dataset.result = kind;
  summary.textContent = text;
  summary.hidden = false;
  summary.scrollIntoView({ block: "center" });
}

/** The line of a run's output that says what went wrong. */
function failureLine(result) {
  const errors = result.errors.split("\n").filter(Boolean);
  if (errors.length) return errors[0];
  const lines = result.text.split("\n").filter((line) => line.startsWith("--") && line !== "-- Done.");
  const refused = lines.find((line) => /didn't work|unknown|missing|not /i.test(line));
  return refused || lines[lines.length - 1] || "";
}

function download(name, bytes, type = "application/octet-stream") {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = element("a", { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

/** Runs an editing command, takes the slot files it wrote, and shows what it did. */
async function runEdit(args, outputs = []) {
  const slot = state.slot;
  await loadSlot(slot);
  const result = await run(args);
  const command = commandLine(args);
  const container = $("edit-result");
  renderRun(container, args, result);
  const written = result.changed.filter((path) => SLOT_FILE.test(path));
  for (const path of written) {
    state.pending.add(path);
    state.removed.delete(path);
  }
  for (const path of result.removed.filter((path) => SLOT_FILE.test(path))) {
    state.pending.delete(path);
    state.removed.add(path);
  }
  for (const [name, bytes] of result.outputs) {
    if (!outputs.includes(name)) continue;
    const button = element("button", { type: "button", class: "download", text: "Download " + name });
    button.addEventListener("click", () => download(name, bytes));
    container.append(element("p", {}, [button]));
  }
  if (result.status !== 0) {
    showSummary("failed", command + " failed (exit status " + result.status + "): " + failureLine(result));
  } else if (written.length || result.removed.length) {
    showSummary(
      "applied",
      command + " changed " + [...written, ...result.removed.map((path) => path + " (removed)")].join(", ") +
        ". Not in the game folder yet: save or download below.");
  } else if (outputs.length) {
    showSummary("applied", command + " made " + result.outputs.map(([name]) => name).join(", ") + ": download it below.");
  } else {
    showSummary("unchanged", command + " changed nothing: the slot's files are as they were.");
  }
  if (written.length) await letGoOfOldGenerations(slot);
  showPending();
  if (written.length || result.removed.length) {
    // Every view shows the edited slot: the sheet names it in the chooser again, the panel in
    // sight is made anew, and each other one when it is next opened.
    state.sheets.delete(slot);
    clearPanels();
    await slotSheet(slot);
    await showPanel(selectedPanel());
  }
  return result;
}

/** Runs an editing command under --dry-run: what it would print, and no file taken. */
async function previewEdit(args) {
  const previewArgs = ["--dry-run", ...args];
  await loadSlot(state.slot);
  const result = await run(previewArgs);
  renderRun($("edit-result"), previewArgs, result);
  if (result.status !== 0) {
    showSummary("preview", "Preview: " + commandLine(args) + " would fail (exit status " + result.status + "): " + failureLine(result));
  } else {
    showSummary("preview", "Preview of " + commandLine(args) + ": nothing was written; below are the lines it would print.");
  }
}

/**
 * Keeps the newest KEPT_GENERATIONS backup generations of the slot in memory and lets go of
 * the older ones: those an edit in the page made are not saved, those of the game folder stay
 * there. The backups list says which went.
 */
async function letGoOfOldGenerations(slot) {
  const generations = new Map();
  for (const path of await engine().list()) {
    const match = GENERATION_FILE.exec(path);
    if (!match || match[1].toLowerCase() !== "save" + slot) continue;
    if (!generations.has(match[2])) generations.set(match[2], []);
    generations.get(match[2]).push(path);
  }
  const oldest = [...generations.keys()].sort().slice(0, Math.max(0, generations.size - KEPT_GENERATIONS));
  if (!oldest.length) return;
  const paths = oldest.flatMap((number) => generations.get(number));
  await engine().remove(paths);
  for (const path of paths) state.pending.delete(path);
  state.letGo.set(slot, [...new Set([...(state.letGo.get(slot) || []), ...oldest])].sort());
}

/** The slot folders ("SAVE0") that changed files lie in. */
function pendingFolders() {
  return [...new Set([...state.pending, ...state.removed].map((path) => path.split("/")[0]))];
}

/** The box of the files not yet in the game folder: one sentence, Save and Download. */
function showPending() {
  const box = $("pending");
  const paths = [...state.pending].sort();
  box.hidden = paths.length === 0 && state.removed.size === 0;
  if (box.hidden) return;
  const folders = pendingFolders().join(" and ");
  $("pending-files").textContent = "Changed in the page, not yet in the game folder: " + paths.join(", ") + ".";
  const saving = "showDirectoryPicker" in window || state.handle;
  $("pending-where").textContent =
    "They belong in " + folders + " of the game folder (the one holding ARENA2): " +
    (saving ? "Save to the game folder writes them there; " : "") +
    "the zip holds " + folders + " with them, to unpack into the game folder over the files of the same name." +
    (state.removed.size ? " Then delete " + [...state.removed].sort().join(", ") + ", the backups the edits let go." : "");
  $("save-to-folder").hidden = !saving;
}

/** The paths that Save and the zip carry: the changed files and each slot's history. */
async function filesToCarry() {
  const folders = new Set(pendingFolders().map((folder) => folder.toLowerCase()));
  const carried = new Set(state.pending);
  for (const path of await engine().list()) {
    const [folder, name] = path.split("/");
    if (folders.has(folder.toLowerCase()) && HISTORY_FILE.test(name)) carried.add(path);
  }
  return [...carried];
}

async function downloadChanges() {
  const paths = await filesToCarry();
  download(state.game.name + "-changed.zip", await engine().zip(paths), "application/zip");
  showSummary("saved", "Downloaded " + state.game.name + "-changed.zip: " + paths.sort().join(", ") + ".");
}

/** The order the files go into the folder: backups and the history, SAVEVARS.DAT, SAVETREE.DAT last. */
function saveOrder(path) {
  if (!/\.dat$/i.test(path)) return 0;
  if (/savevars\.dat$/i.test(path)) return 1;
  return 2;
}

/** Why the folder may not be written now, or null: it changed since the page read it, or another editor is at it. */
async function saveRefusal(folders) {
  for (const [name, directory] of folders) {
    const here = new Map();
    for await (const [fileName, entry] of directory.entries()) {
      if (entry.kind !== "file") continue;
      if (JOURNAL_FILE.test(fileName)) {
        return name + "/" + fileName + " is there: an edit by skry stopped halfway. Run skry on the slot once to finish it, then open the folder again.";
      }
      if (LOCK_FILE.test(fileName)) {
        return name + "/" + fileName + " is there: another editor has the slot open. Close it and try again.";
      }
      if (SLOT_FILE.test(name + "/" + fileName)) here.set(name + "/" + fileName, entry);
    }
    const changed = [];
    for (const [path, entry] of here) {
      const stamp = state.stamps.get(path);
      const file = await entry.getFile();
      if (!stamp || stamp.size !== file.size || stamp.lastModified !== file.lastModified) changed.push(path);
    }
    for (const path of state.stamps.keys()) {
      if (path.split("/")[0] === name && !here.has(path)) changed.push(path + " (gone)");
    }
    if (changed.length) {
      return (
        changed.join(", ") + (changed.length === 1 ? " has" : " have") +
        " changed in the game folder since the page read it (the game saved, or another program wrote there). Open the folder again to edit what is there now.");
    }
  }
  return null;
}

async function saveToFolder() {
  let handle = state.handle;
  try {
    if (!handle) {
      handle = await window.showDirectoryPicker({ mode: "readwrite" });
    }
    const mode = { mode: "readwrite" };
    if ((await handle.queryPermission(mode)) !== "granted" && (await handle.requestPermission(mode)) !== "granted") {
      showSummary("refused", "Not saved: write permission was not given.");
      return;
    }
    const wanted = new Set(pendingFolders().map((folder) => folder.toLowerCase()));
    const folders = new Map();
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind === "directory" && wanted.has(name.toLowerCase())) folders.set(name, entry);
    }
    if (folders.size !== wanted.size) {
      showSummary("refused", "Not saved: that folder has no " + pendingFolders().join(" and ") + ".");
      return;
    }
    const refusal = await saveRefusal(folders);
    if (refusal) {
      showSummary("refused", "Not saved: " + refusal);
      return;
    }
    state.handle = handle;
    const byName = new Map([...folders].map(([name, directory]) => [name.toLowerCase(), [name, directory]]));
    const paths = (await filesToCarry()).sort((a, b) => saveOrder(a) - saveOrder(b));
    const saved = [];
    for (const path of paths) {
      const [folderName, fileName] = path.split("/");
      const [, directory] = byName.get(folderName.toLowerCase());
      const [[, bytes]] = await engine().read([path]);
      const file = await directory.getFileHandle(fileName, { create: true });
      const writable = await file.createWritable();
      await writable.write(bytes);
      await writable.close();
      const written = await file.getFile();
      state.stamps.set(path, { size: written.size, lastModified: written.lastModified });
      state.pending.delete(path);
      saved.push(path);
    }
    // The generations the edits dropped as too old go last, as the program drops them.
    for (const path of [...state.removed]) {
      const [folderName, fileName] = path.split("/");
      const [, directory] = byName.get(folderName.toLowerCase());
      await directory.removeEntry(fileName).catch((error) => {
        if (error.name !== "NotFoundError") throw error;
      });
      state.stamps.delete(path);
      state.removed.delete(path);
    }
    showPending();
    showSummary("saved", "Saved to the game folder: " + saved.join(", ") + ".");
  } catch (error) {
    if (error.name === "AbortError") return;
    showSummary("failed", "Saving stopped: " + error.message + ". Not saved: " + [...state.pending].join(", ") + ".");
  }
}

// ---- Wiring ----

function wire() {
  $("folder").addEventListener("change", (event) => act(() => openFiles(event.target.files)));
  if ("showDirectoryPicker" in window) {
    const button = $("open-writable");
    button.hidden = false;
    button.addEventListener("click", async () => {
      try {
        const handle = await window.showDirectoryPicker({ mode: "readwrite" });
        await task(() => openDirectoryHandle(handle));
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
    act(async () => {
      const handle = handlePromise ? await handlePromise : null;
      if (handle && handle.kind === "directory") await openDirectoryHandle(handle);
      else if (entry && entry.isDirectory) await openDroppedEntry(entry);
      else setStatus("Drop the game folder itself.");
    });
  });

  for (const tab of document.querySelectorAll('[role="tab"]')) tab.addEventListener("click", () => selectTab(tab, false));
  document.querySelector(".tabs").addEventListener("keydown", tabKeys);
  $("slot-list").addEventListener("keydown", slotKeys);
  $("chunk-form").addEventListener("submit", (event) => {
    event.preventDefault();
    act(dumpChunks);
  });
  $("field-form").addEventListener("input", updateDaggerPlan);
  $("field-form").addEventListener("change", updateDaggerPlan);
  // Each edit's command line, or null when the form gives none; its Preview runs the same one.
  const guildEdit = () => {
    const letters = [...new Set([...document.querySelectorAll("#guild-boxes input:checked")].map((box) => box.value))].sort().join("");
    if (!letters) showSummary("unchanged", "Nothing to change: no guild group is ticked.");
    return letters ? ["-g" + letters, state.slot] : null;
  };
  const questEdit = () =>
    $("quest-form").reportValidity() ? ["-q", state.slot, $("quest-item").value + "=" + $("quest-master").value] : null;
  const edits = { fields: fieldEdit, guilds: guildEdit, quest: questEdit, item: itemEdit };

  $("field-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const args = fieldEdit();
    if (args) act(() => runEdit(args));
  });
  for (const button of document.querySelectorAll("[data-action]")) {
    button.addEventListener("click", () => {
      const action = button.dataset.action;
      if (action === "-t") act(() => runEdit(["-tsheet.tcl", state.slot], ["sheet.tcl"]));
      else if (action === "-Q") act(() => runEdit(["-Q", state.slot], ["player.qbn"]));
      else act(() => runEdit([action, state.slot]));
    });
  }
  for (const button of document.querySelectorAll("[data-preview]")) {
    button.addEventListener("click", () => {
      const edit = edits[button.dataset.preview];
      const args = edit ? edit() : [button.dataset.preview, state.slot];
      if (args) act(() => previewEdit(args));
    });
  }
  $("leave-guilds").addEventListener("click", () => {
    const args = guildEdit();
    if (args) act(() => runEdit(args));
  });
  $("item-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const args = itemEdit();
    if (args) act(() => applyItemEdit(args));
  });
  $("quest-form").addEventListener("submit", (event) => {
    event.preventDefault();
    act(() => runEdit(["-q", state.slot, $("quest-item").value + "=" + $("quest-master").value]));
  });
  $("save-to-folder").addEventListener("click", () => act(saveToFolder));
  $("download-zip").addEventListener("click", () => act(downloadChanges));
}

function showError(error) {
  setStatus("Something went wrong: " + (error && error.message ? error.message : error));
  console.error(error);
}

// The browser test opens an Origin Private File System folder through this, as a picked one,
// and reads the files the page holds for the folder.
window.skryPage = {
  openDirectoryHandle,
  state,
  async pendingFiles() {
    const read = await engine().read([...state.pending]);
    return Object.fromEntries(read.map(([path, bytes]) => [path, [...bytes]]));
  },
};

wire();
