'use strict';

// A small route table: "/api/movies/:id" style patterns, matched by method.
// Route modules (routes/*.js) add their handlers here.
class Router {
  constructor() {
    this.routes = [];
    this.controls = new Map();
    this.resetHooks = [];
  }

  // A test-only action under /__sandbox/<name>, for state a route module
  // keeps (for example "auth/expire"). The handler gets the request (with
  // its decoded body) and answers a JSON value, as route handlers do.
  control(method, name, handler) {
    this.controls.set(`${method.toUpperCase()} ${name}`, handler);
    return this;
  }

  // Called by /__sandbox/reset, after the log and the answers are cleared.
  onReset(hook) {
    this.resetHooks.push(hook);
    return this;
  }

  add(method, pattern, handler) {
    const names = [];
    const source = pattern
      .split('/')
      .map((segment) => {
        if (segment.startsWith(':')) {
          names.push(segment.slice(1));
          return '([^/]+)';
        }
        if (segment === '*') {
          names.push('rest');
          return '(.*)';
        }
        return segment.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      })
      .join('/');
    this.routes.push({ method: method.toUpperCase(), regex: new RegExp(`^${source}/?$`), names, handler });
    return this;
  }

  get(pattern, handler) { return this.add('GET', pattern, handler); }
  post(pattern, handler) { return this.add('POST', pattern, handler); }
  put(pattern, handler) { return this.add('PUT', pattern, handler); }
  patch(pattern, handler) { return this.add('PATCH', pattern, handler); }
  delete(pattern, handler) { return this.add('DELETE', pattern, handler); }
  all(pattern, handler) { return this.add('*', pattern, handler); }

  // The handler and path parameters for a request, or null. A HEAD request
  // falls back to the GET handler.
  match(method, path) {
    const wanted = method.toUpperCase();
    for (const candidates of [[wanted, '*'], wanted === 'HEAD' ? ['GET'] : []]) {
      for (const route of this.routes) {
        if (!candidates.includes(route.method)) continue;
        const found = route.regex.exec(path);
        if (!found) continue;
        const params = {};
        try {
          route.names.forEach((name, i) => {
            params[name] = decodeURIComponent(found[i + 1]);
          });
        } catch (_) {
          continue; // broken percent-encoding matches no parameter
        }
        return { handler: route.handler, params };
      }
    }
    return null;
  }
}

module.exports = { Router };
