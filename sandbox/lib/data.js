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

module.exports = { DemoData };
