'use strict';

const crypto = require('crypto');
const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');

// The support chat on the user's active ticket (data/support.json). Every
// call needs a valid access token.
//
//   GET  /api/support/tickets/active/messages?limit=50&before_id=<id>
//        -> {"ticket", "messages" (oldest first), "has_more"}: the newest
//        "limit" messages, or those before "before_id"; the ticket holds
//        54 older messages ("sm_old_1" ...) and three recent ones
//        ("sm_9001" to "sm_9003")
//   POST /api/support/tickets/active/messages {"body"} -> {"message", "ticket"}
//        or multipart/form-data with "body"? and "image" (a JPEG) ->
//        {"message"} with "attachment_id" and "attachment_url"; an empty
//        message answers 422 "EMPTY_MESSAGE"
//   GET  /api/support/attachments/<id> -> the image as it was sent
//   POST /api/support/tickets/active/generate-reply -> {"message"} (the
//        canned "generated_reply")
//   POST /api/support/tickets/active/escalate -> {"ticket", "message"}
//
//   GET /__sandbox/support -> the ticket's messages and attachments
module.exports = function register(router, context) {
  const demo = context.data.get('support');
  let state;
  const reset = () => {
    const older = [];
    for (let n = 1; n <= demo.older_messages.count; ++n) {
      older.push({
        id: `${demo.older_messages.id_prefix}${n}`,
        sender: demo.older_messages.sender,
        body: demo.older_messages.body.replace('{n}', String(n)),
        created_at: demo.older_messages.created_at,
      });
    }
    state = {
      ticket: structuredClone(demo.ticket),
      messages: [...older, ...structuredClone(demo.messages)].map((m) => ({ ...withDates(m), ticket_id: demo.ticket.id })),
      attachments: new Map(),
      counter: 0,
    };
  };
  reset();
  router.onReset(reset);

  const signedIn = (req, res) => {
    const who = context.auth.check(req);
    if (who.userId) return who.userId;
    sendJson(res, who.status, { message: who.message, error_code: who.error_code });
    return null;
  };

  const addMessage = (fields) => {
    state.counter += 1;
    const message = { id: `sm_new_${state.counter}`, ticket_id: state.ticket.id, created_at: new Date().toISOString(), ...fields };
    state.messages.push(message);
    return message;
  };

  router.get('/api/support/tickets/active/messages', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const limit = Math.max(1, Math.min(100, Number.parseInt(req.query.limit, 10) || 50));
    let end = state.messages.length;
    if (req.query.before_id) {
      end = state.messages.findIndex((m) => m.id === req.query.before_id);
      if (end < 0) return sendJson(res, 404, { message: 'پیام پیدا نشد', error_code: 'MESSAGE_NOT_FOUND' });
    }
    const start = Math.max(0, end - limit);
    return { ticket: state.ticket, messages: state.messages.slice(start, end), has_more: start > 0 };
  });

  router.post('/api/support/tickets/active/messages', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    if (req.body.multipart) {
      const field = (name) => req.body.multipart.find((part) => part.name === name);
      const text = field('body') ? field('body').data.toString('utf8').trim() : '';
      const image = field('image');
      if (!image && !text) return sendJson(res, 422, { message: 'پیام خالی است', error_code: 'EMPTY_MESSAGE' });
      const fields = { sender: 'user', body: text };
      if (image) {
        if (image.data.length > demo.max_image_bytes) {
          return sendJson(res, 413, { message: 'تصویر بزرگ است', error_code: 'IMAGE_TOO_LARGE' });
        }
        const id = `att_${crypto.randomBytes(6).toString('hex')}`;
        state.attachments.set(id, { data: image.data, type: image.content_type || 'application/octet-stream', filename: image.filename });
        fields.attachment_id = id;
        fields.attachment_url = `/api/support/attachments/${id}`;
      }
      return { message: addMessage(fields) };
    }
    const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
    const text = String(body.body === undefined ? '' : body.body).trim();
    if (!text) return sendJson(res, 422, { message: 'پیام خالی است', error_code: 'EMPTY_MESSAGE' });
    return { message: addMessage({ sender: 'user', body: text }), ticket: state.ticket };
  });

  router.get('/api/support/attachments/:id', (req, res) => {
    const attachment = state.attachments.get(req.params.id);
    if (!attachment) return sendJson(res, 404, { message: 'پیوست پیدا نشد', error_code: 'ATTACHMENT_NOT_FOUND' });
    res.writeHead(200, { 'Content-Type': attachment.type, 'Content-Length': attachment.data.length });
    res.end(attachment.data);
    return undefined;
  });

  router.post('/api/support/tickets/active/generate-reply', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    return { message: addMessage(structuredClone(demo.generated_reply)) };
  });

  router.post('/api/support/tickets/active/escalate', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    state.ticket.status = demo.escalation.status;
    state.ticket.assigned_to = demo.escalation.assigned_to;
    return { ticket: state.ticket, message: addMessage({ sender: 'system', body: demo.escalation.message }) };
  });

  router.control('GET', 'support', () => ({
    ticket: state.ticket,
    messages: state.messages,
    attachments: [...state.attachments].map(([id, a]) => ({ id, type: a.type, filename: a.filename, size: a.data.length })),
  }));
};
