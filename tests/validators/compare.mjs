// Compares what jet-dump reads from a Jet 4 file with what two independent readers read from it:
// mdb-reader (npm) and mdbtools (mdb-tables, mdb-json). Rows are compared per table as multisets, after
// putting every value in one canonical text form by its column type (the readers print booleans,
// currency, decimals, dates and GUIDs differently).
//
//   node compare.mjs --dump JET_DUMP --modules DIR --file FILE [--password PW]
// DIR holds the node_modules folder made by `npm ci` from this folder's package.json.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    args[argv[i].slice(2)] = argv[i + 1];
  }
  for (const k of ['dump', 'modules', 'file']) if (!args[k]) throw new Error(`--${k} is required`);
  return args;
}

// "-001.2300" -> "-1.23", "0.0000" -> "0"
function canonicalDecimal(text) {
  let s = String(text).trim();
  let neg = false;
  if (s.startsWith('-')) { neg = true; s = s.slice(1); } else if (s.startsWith('+')) { s = s.slice(1); }
  if (!/^\d*(\.\d*)?$/.test(s)) return `?${text}`;
  let [whole, frac = ''] = s.split('.');
  whole = whole.replace(/^0+/, '') || '0';
  frac = frac.replace(/0+$/, '');
  const out = frac ? `${whole}.${frac}` : whole;
  return neg && out !== '0' ? `-${out}` : out;
}

function toHex(v) {
  if (Buffer.isBuffer(v) || v instanceof Uint8Array) return Buffer.from(v).toString('hex');
  return String(v).toLowerCase();
}

// One canonical text per value, by the column type that mdb-reader reports.
function canonical(type, v) {
  if (v === null || v === undefined) return null;
  switch (type) {
    case 'boolean':
      return v === true || v === 1 || v === '1' || v === 'true' ? 'true' : 'false';
    case 'byte': case 'integer': case 'long': case 'bigint':
      return String(BigInt(String(v)));
    case 'currency': case 'numeric':
      return canonicalDecimal(typeof v === 'number' ? v.toFixed(4) : v);
    case 'float':
      return Number(Math.fround(Number(v)).toPrecision(6)).toString();
    case 'double':
      return Number(Number(v).toPrecision(14)).toString();
    case 'datetime':
      if (v instanceof Date) return v.toISOString().slice(0, 19);
      return String(v).slice(0, 19);
    case 'repid':
      return String(v).replace(/[{}]/g, '').toLowerCase();
    case 'binary': case 'ole':
      return toHex(v);
    default:
      return String(v);
  }
}

// mdbtools converts text through UCS-2 and prints "??" for a character beyond the BMP (a surrogate pair),
// leaves an empty text out of its rows as if it were null, and cuts memos of more than about 256 KB
// short; so the mdbtools comparison sees texts in that form and their first 100,000 characters (the
// whole value is compared with mdb-reader).
const kMdbtoolsTextLimit = 100000;
const asMdbtoolsShowsIt = (s) => {
  if (typeof s !== 'string') return s;
  return s === '' ? null : s.replace(/[\u{10000}-\u{10FFFF}]/gu, '??').slice(0, kMdbtoolsTextLimit);
};
const cutAsMdbtools = (s) => (typeof s === 'string' ? s.slice(0, kMdbtoolsTextLimit) : s);

function rowKey(columns, row, textForm = (s) => s) {
  const parts = columns.map((c) => [c.name, textForm(canonical(c.type, row[c.name]))]);
  return JSON.stringify(parts);
}

function multiset(columns, rows, textForm) {
  const m = new Map();
  for (const r of rows) {
    const k = rowKey(columns, r, textForm);
    m.set(k, (m.get(k) || 0) + 1);
  }
  return m;
}

function diff(label, table, ours, theirs, problems) {
  for (const [k, n] of ours) {
    const t = theirs.get(k) || 0;
    if (t !== n) problems.push(`${table}: row ${k} appears ${n}x in jet-dump, ${t}x in ${label}`);
  }
  for (const [k, n] of theirs) {
    if (!ours.has(k)) problems.push(`${table}: row ${k} appears 0x in jet-dump, ${n}x in ${label}`);
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const dumpArgs = [args.file];
  if (args.password !== undefined) dumpArgs.push(args.password);
  const ours = JSON.parse(execFileSync(args.dump, dumpArgs, { maxBuffer: 1 << 30, encoding: 'utf8' }));

  const entry = join(args.modules, 'node_modules', 'mdb-reader', 'lib', 'node', 'index.js');
  const { default: MDBReader } = await import(pathToFileURL(entry).href);
  const reader = new MDBReader(readFileSync(args.file), { password: args.password });

  const problems = [];
  const names = reader.getTableNames();
  const tools = execFileSync('mdb-tables', ['-1', args.file], { encoding: 'utf8' }).split('\n').filter((s) => s);
  const sorted = (a) => JSON.stringify([...a].sort());
  if (sorted(Object.keys(ours)) !== sorted(names)) {
    problems.push(`table names: jet-dump ${sorted(Object.keys(ours))}, mdb-reader ${sorted(names)}`);
  }
  if (sorted(tools) !== sorted(names)) {
    problems.push(`table names: mdb-tables ${sorted(tools)}, mdb-reader ${sorted(names)}`);
  }
  let rowsCompared = 0;
  for (const name of names) {
    const table = reader.getTable(name);
    const columns = table.getColumns();
    const ourRows = ours[name] || [];
    // Every row of the dump has exactly the table's columns.
    for (const r of ourRows) {
      if (sorted(Object.keys(r)) !== sorted(columns.map((c) => c.name))) {
        problems.push(`${name}: jet-dump row has columns ${Object.keys(r)}`);
        break;
      }
    }
    const mine = multiset(columns, ourRows);
    diff('mdb-reader', name, mine, multiset(columns, table.getData()), problems);

    const json = execFileSync('mdb-json', ['-T', '%Y-%m-%dT%H:%M:%S', args.file, name],
      { encoding: 'utf8', maxBuffer: 1 << 30 });
    // mdbtools cannot print binary values as JSON: leave those columns out of that comparison.
    const textual = columns.filter((c) => c.type !== 'binary' && c.type !== 'ole');
    const mdbRows = json.split('\n').filter((s) => s.trim()).map((s) => JSON.parse(s));
    diff('mdbtools', name, multiset(textual, ourRows, asMdbtoolsShowsIt), multiset(textual, mdbRows, cutAsMdbtools), problems);
    rowsCompared += ourRows.length;
  }
  if (problems.length) {
    console.error(`${args.file}: ${problems.length} difference(s)`);
    for (const p of problems.slice(0, 20)) console.error(`  ${p}`);
    process.exit(1);
  }
  console.log(`${args.file}: ${names.length} table(s), ${rowsCompared} row(s) agree with mdb-reader and mdbtools`);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
