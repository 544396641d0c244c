'use strict';

// The remote configuration document, as the CDN and the object store serve
// it. Its "baseUrl" and "fileUrl" name the base that serves it (its HTTPS
// address when it has one), so a test can point the configuration URLs at
// any base.
module.exports = function register(router, { data }) {
  const documentFor = (request) => {
    const document = data.get('remote_config');
    const own = request.base.urls.https || request.base.urls.http;
    document.config.baseUrl = own;
    document.config.fileUrl = own;
    return document;
  };
  router.get('/config/config.json', (request) => documentFor(request));
  router.get('/config/config.v2.txt', (request, res) => {
    const body = Buffer.from(JSON.stringify(documentFor(request)));
    res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': body.length });
    res.end(body);
  });
};
