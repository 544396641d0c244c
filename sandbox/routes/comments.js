'use strict';

const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');
const { catalogueOf } = require('../lib/catalogue');
const { queryInt } = require('../lib/listing');

// Comments on films and series (data/comments.json), in Persian. Reading
// needs no sign-in ("viewer_has_liked" is for the "profile_id" asked);
// writing needs a valid access token and one of the user's profiles as
// "profile_id" (400 "PROFILE_REQUIRED").
//
//   GET  /api/movies/<slug>/comments?page&profile_id,
//        /api/series/<slug>/comments?...  -> {"items", "page", "total"},
//        newest first: {"id", "author" (an object with "name", or in the
//        data sometimes a text), "author_label"?, "body", "created_at",
//        "like_count"?, "reply_count", "viewer_has_liked", "is_spoiler"
//        (in the data once the text "true")}; a slug of the other kind
//        answers 404 "CONTENT_NOT_FOUND"
//   POST /api/movies/<slug>/comments, /api/series/<slug>/comments
//        {"profile_id", "body"} -> 201 {"comment"}; a blank body answers 422
//        "EMPTY_COMMENT"
//   GET  /api/comments/<id>/replies?profile_id -> {"items"}, oldest first
//   POST /api/comments/<id>/replies {"profile_id", "body"} -> 201 {"reply"}
//   POST /api/comments/<id>/like {"profile_id"} -> {"like_count", "liked",
//        "comment_id"}: a like, or taking one back
//   POST /api/comments/<id>/report-spoiler {"profile_id", "reason"} -> {"ok"}
//        Unknown comments answer 404 "COMMENT_NOT_FOUND".
//
//   GET /__sandbox/comments -> the comments as changed, and the reports
module.exports = function register(router, context) {
  const catalogue = catalogueOf(context.data);
  const demo = context.data.get('comments');
  const errors = demo.errors;
  let state;
  const reset = () => {
    state = { comments: withDates(context.data.get('comments').comments), reports: [], counter: 0 };
  };
  reset();
  router.onReset(reset);

  const fail = (res, error) => sendJson(res, error.status, { message: error.message, error_code: error.error_code });
  const bodyOf = (req) => (req.body.json && typeof req.body.json === 'object' ? req.body.json : {});
  const nextId = (prefix) => `${prefix}${++state.counter}`;

  const writer = (req, res) => {
    const who = context.auth.check(req);
    if (!who.userId) {
      sendJson(res, who.status, { message: who.message, error_code: who.error_code });
      return null;
    }
    const id = bodyOf(req).profile_id;
    const profile = id ? context.profiles.find(String(id)) : null;
    if (!profile) fail(res, errors.profile_required);
    return profile;
  };
  const titleOf = (kind, slug) => {
    const entry = catalogue.bySlug.get(slug);
    return entry && entry.kind === kind ? entry.title : null;
  };
  const commentWire = (comment, profileId) => {
    const out = { id: comment.id, author: comment.author, body: comment.body, created_at: comment.created_at };
    if (comment.author_label !== undefined) out.author_label = comment.author_label;
    if (comment.like_count !== undefined) out.like_count = comment.like_count;
    out.reply_count = comment.replies.length;
    out.viewer_has_liked = Boolean(profileId) && comment.liked_by.includes(profileId);
    out.is_spoiler = comment.is_spoiler;
    return out;
  };

  const comments = (kind) => {
    const path = `/api/${kind === 'movie' ? 'movies' : 'series'}/:slug/comments`;
    router.get(path, (req, res) => {
      if (!titleOf(kind, req.params.slug)) return fail(res, errors.not_found);
      const all = state.comments.filter((c) => c.title === req.params.slug).reverse();
      const page = queryInt(req.query.page, 1, 1, 10000);
      const items = all.slice((page - 1) * demo.page_size, page * demo.page_size);
      return { items: items.map((c) => commentWire(c, req.query.profile_id)), page, total: all.length };
    });
    router.post(path, (req, res) => {
      const profile = writer(req, res);
      if (!profile) return undefined;
      if (!titleOf(kind, req.params.slug)) return fail(res, errors.not_found);
      const text = String(bodyOf(req).body === undefined ? '' : bodyOf(req).body).trim();
      if (!text) return fail(res, errors.empty_body);
      const comment = {
        id: nextId('cm_new_'),
        title: req.params.slug,
        author: { id: profile.id, name: profile.name },
        body: text,
        created_at: new Date().toISOString(),
        like_count: 0,
        liked_by: [],
        is_spoiler: false,
        replies: [],
      };
      state.comments.push(comment);
      return sendJson(res, 201, { comment: commentWire(comment, profile.id) });
    });
  };
  comments('movie');
  comments('series');

  const find = (id) => state.comments.find((c) => c.id === id) || null;

  router.get('/api/comments/:id/replies', (req, res) => {
    const comment = find(req.params.id);
    return comment ? { items: comment.replies } : fail(res, errors.comment_not_found);
  });

  router.post('/api/comments/:id/replies', (req, res) => {
    const profile = writer(req, res);
    if (!profile) return undefined;
    const comment = find(req.params.id);
    if (!comment) return fail(res, errors.comment_not_found);
    const text = String(bodyOf(req).body === undefined ? '' : bodyOf(req).body).trim();
    if (!text) return fail(res, errors.empty_body);
    const reply = { id: nextId('rp_new_'), author: { id: profile.id, name: profile.name }, body: text, created_at: new Date().toISOString() };
    comment.replies.push(reply);
    return sendJson(res, 201, { reply });
  });

  router.post('/api/comments/:id/like', (req, res) => {
    const profile = writer(req, res);
    if (!profile) return undefined;
    const comment = find(req.params.id);
    if (!comment) return fail(res, errors.comment_not_found);
    const count = Number.isInteger(comment.like_count) ? comment.like_count : 0;
    const liked = !comment.liked_by.includes(profile.id);
    comment.liked_by = liked ? [...comment.liked_by, profile.id] : comment.liked_by.filter((id) => id !== profile.id);
    comment.like_count = liked ? count + 1 : Math.max(0, count - 1);
    return { like_count: comment.like_count, liked, comment_id: comment.id };
  });

  router.post('/api/comments/:id/report-spoiler', (req, res) => {
    const profile = writer(req, res);
    if (!profile) return undefined;
    const comment = find(req.params.id);
    if (!comment) return fail(res, errors.comment_not_found);
    state.reports.push({ comment_id: comment.id, profile_id: profile.id, reason: bodyOf(req).reason });
    return { ok: true };
  });

  router.control('GET', 'comments', () => ({ comments: state.comments, reports: state.reports }));
};
