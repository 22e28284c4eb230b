"use strict";
// The page's rows of bench/run.sh, in Debian's chromium through puppeteer-core (as tests/web
// pins it): for each game folder given, opening it (from the folder input's change to the
// first frame that shows the sheet) and applying a one-field edit (from the click on Apply to
// the busy sign's end, every view in sight made again), each the median of RUNS runs on a
// fresh page, with the longest gap of a 20 ms timer on the page meanwhile: how long a click
// would have waited for the page to answer.
//
//   node bench/page-bench.js SITE FOLDER...    prints "open|apply FOLDER MS GAP-MS" lines
//
// Environment: RUNS (default 5), CHROMIUM (default /usr/bin/chromium).
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const puppeteer = require(path.join(__dirname, "../tests/web/node_modules/puppeteer-core"));

const [site, ...folders] = process.argv.slice(2).map((argument) => path.resolve(argument));
const runs = Number(process.env.RUNS || 5);

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };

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

/** Before the page's own code: the timer, and the moments the measurements start and end. */
function instrument() {
  window.bench = { gap: 0, start: null, end: null };
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    window.bench.gap = Math.max(window.bench.gap, now - last);
    last = now;
  }, 20);
  const begin = () => {
    window.bench.start = performance.now();
    window.bench.end = null;
    window.bench.gap = 0;
    last = window.bench.start;
  };
  document.addEventListener("change", (event) => event.target.id === "folder" && begin(), true);
  document.addEventListener("click", (event) => event.target.id === "apply-fields" && begin(), true);
  document.addEventListener("DOMContentLoaded", () => {
    // Opening ends with the first frame that shows the sheet.
    new MutationObserver(() => {
      if (window.bench.end === null && document.querySelector('#panel-sheet pre.output') && window.bench.kind === "open") {
        requestAnimationFrame(() => (window.bench.end = performance.now()));
      }
    }).observe(document.querySelector("#panel-sheet"), { childList: true });
    // An edit ends when the busy sign goes.
    new MutationObserver(() => {
      if (window.bench.kind === "apply" && document.querySelector("#busy").hidden && window.bench.start !== null) {
        window.bench.end = performance.now();
      }
    }).observe(document.querySelector("#busy"), { attributes: true });
  });
}

async function measured(page, kind, start) {
  await page.evaluate((kind) => {
    window.bench.kind = kind;
    window.bench.start = null;
    window.bench.end = null;
  }, kind);
  await start();
  await page.waitForFunction(() => window.bench.end !== null && window.bench.start !== null, { timeout: 120000, polling: 50 });
  return page.evaluate(() => ({ ms: window.bench.end - window.bench.start, gap: window.bench.gap }));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

(async () => {
  const server = await serve(site);
  const origin = "http://127.0.0.1:" + server.address().port + "/";
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  try {
    for (const folder of folders) {
      const results = { open: [], apply: [] };
      for (let run = 0; run < runs; run++) {
        const page = await browser.newPage();
        await page.setViewport({ width: 1366, height: 768 });
        await page.evaluateOnNewDocument(instrument);
        await page.goto(origin, { waitUntil: "load" });
        const input = await page.$("#folder");
        results.open.push(await measured(page, "open", () => input.uploadFile(folder)));
        // The edit starts from a page at rest, its form in sight.
        await page.waitForFunction(() => document.querySelector("#busy").hidden, { timeout: 120000 });
        await page.click("#tab-edit");
        await page.waitForSelector("#field-gold");
        await page.waitForFunction(() => document.querySelector("#busy").hidden, { timeout: 120000 });
        await page.click("#field-gold", { clickCount: 3 });
        await page.keyboard.press("Backspace");
        await page.type("#field-gold", String(1000 + run));
        results.apply.push(await measured(page, "apply", () => page.click("#apply-fields")));
        const summary = await page.$eval("#result-summary", (node) => node.dataset.result);
        if (summary !== "applied") throw new Error(folder + ": the edit ended as " + summary);
        await page.close();
      }
      for (const kind of ["open", "apply"]) {
        const times = results[kind];
        console.log(kind, folder, median(times.map((t) => t.ms)).toFixed(1), median(times.map((t) => t.gap)).toFixed(1));
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
})().catch((error) => {
  console.error("page-bench: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
