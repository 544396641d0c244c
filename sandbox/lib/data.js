'use strict';

const fs = require('fs');
const path = require('path');

const DATA_DIR = path.join(__dirname, '..', 'data');

// Demo data: one JSON file per name under sandbox/data, read once.
class DemoData {
  constructor(dir = DATA_DIR) {
    this.dir = dir;
    this.cache = new Map();
  }

  get(name) {
    if (!this.cache.has(name)) {
      const file = path.join(this.dir, `${name}.json`);
      this.cache.set(name, JSON.parse(fs.readFileSync(file, 'utf8')));
    }
    // A deep copy, so a handler cannot change the demo data by accident.
    return structuredClone(this.cache.get(name));
  }
}

// Demo data names moments relative to now as "@now", "@now+25d",
// "@now-90m" or "@now+30s"; this turns every such text in a value into an
// ISO-8601 UTC date-time.
function withDates(value, now = Date.now()) {
  if (typeof value === 'string') {
    const found = /^@now(?:([+-])(\d+)([smhd]))?$/.exec(value);
    if (!found) return value;
    const unit = { s: 1000, m: 60000, h: 3600000, d: 86400000 }[found[3]] || 0;
    const offset = found[1] ? Number(found[2]) * unit * (found[1] === '-' ? -1 : 1) : 0;
    return new Date(now + offset).toISOString();
  }
  if (Array.isArray(value)) return value.map((item) => withDates(item, now));
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, withDates(item, now)]));
  }
  return value;
}

module.exports = { DemoData, withDates };
