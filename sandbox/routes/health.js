'use strict';

// Health probes: the edge probe and the older health path.
module.exports = function register(router, { data }) {
  router.get('/api/health/edge', () => data.get('health').edge);
  router.get('/api/health', () => data.get('health').legacy);
};
