'use strict';

const crypto = require('crypto');
const { EventEmitter } = require('events');
const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');

// The support chat on the user's active ticket (data/support.json). Every
// call but the legacy script needs a valid access token.
//
//   GET  /api/support/tickets/active/messages?limit=50&before_id=<id>
//        -> {"ticket", "messages" (oldest first), "has_more"} and the same
//        list as "data" with the ticket's flags ("escalate_suggested",
//        "awaiting_ai_reply", "human_agent_suggestion_en"): the newest
//        "limit" messages, or those before "before_id". The ticket holds 120
//        older messages ("sm_old_1" ...) and six recent ones (user, AI,
//        agent and system messages, an image attachment, a link and
//        markup-like text; "sm_9003" the newest). Each message carries
//        "sender" and "sender_type", and an image "metadata" {"kind":
//        "image", "attachment_id"}.
//   POST /api/support/tickets/active/messages {"body"} or multipart/form-data
//        with "body"? and "image" (a JPEG) -> {"created": the message,
//        "ticket"} and the newest page as above ("message" is the answer's
//        text, null); an empty message answers 422 "EMPTY_MESSAGE".
//        A user text leaves the ticket awaiting an AI reply; from the second
//        one on it suggests a human agent.
//   GET  /api/support/attachments/<id> -> the image as it was sent; 401
//        without a valid bearer
//   POST /api/support/tickets/active/generate-reply -> {"created"} (the
//        canned "generated_reply") and the newest page
//   POST /api/support/tickets/active/escalate -> {"ticket", "created"} and
//        the newest page
//   GET|POST /v10/orvanta/support.php: type "get" (user_token, page; 20 a
//        page, newest page 0, each page newest first) -> {"status", "data"};
//        type "send" (msg, user_token, user_noti, from) -> {"status",
//        "data": the newest page}
//
// Every new message goes to the "/support" sockets as "message:new" (the
// user's own echo included); escalation and a ticket status set through the
// control surface as "ticket:updated" (sockets/support.js).
//
// Control actions:
//   GET  /__sandbox/support -> the ticket's messages and attachments
//   GET  /__sandbox/support/joins -> {"joins": [{"base", "event", "ticket_id"?}]}
//   POST /__sandbox/support/agent-message {"body"?, "image"?: true} -> an
//        agent's message (text, image or both)
//   POST /__sandbox/support/ticket {"status"} -> the ticket's status
//   POST /__sandbox/support/drop-sockets -> every "/support" socket closed
//   POST /__sandbox/support/emit {"event", "payload"} -> the payload as it is
//        to the joined sockets
//   POST /__sandbox/support/knobs {"first_page_delay_ms", "first_page_fail",
//        "generate_delay_ms", "generate_fail", "escalate_fail", "send_fail",
//        "empty_ticket"} (each failure a count of answers to fail with 500;
//        "empty_ticket" true empties the ticket)
module.exports = function register(router, context) {
  const demo = context.data.get('support');
  const events = new EventEmitter();
  events.setMaxListeners(0);
  let state;
  const reset = () => {
    const older = [];
    for (let n = 1; n <= demo.older_messages.count; ++n) {
      older.push({
        id: `${demo.older_messages.id_prefix}${n}`,
        sender: n % 3 === 0 ? 'ai' : demo.older_messages.sender,
        body: demo.older_messages.body.replace('{n}', String(n)),
        created_at: demo.older_messages.created_at,
      });
    }
    const attachments = new Map();
    for (const [id, a] of Object.entries(demo.demo_attachments || {})) {
      attachments.set(id, { data: Buffer.from(a.base64, 'base64'), type: a.type, filename: a.filename });
    }
    state = {
      ticket: structuredClone(demo.ticket),
      messages: [...older, ...structuredClone(demo.messages)].map((m) => ({ ...withDates(m), ticket_id: demo.ticket.id })),
      attachments,
      counter: 0,
      userTexts: 0,
      escalateSuggested: false,
      awaitingAiReply: false,
      knobs: {},
      sockets: new Set(),
      joins: [],
    };
    events.emit('reset');
  };
  reset();
  router.onReset(reset);

  const signedIn = (req, res) => context.auth.userOrRefuse(req, res);

  const present = (m) => {
    const out = { ...m, sender_type: m.sender };
    if (m.attachment_id) out.metadata = { kind: 'image', attachment_id: m.attachment_id };
    return out;
  };
  const escalated = () => ['escalated', 'open'].includes(state.ticket.status);
  const ticketView = () => ({ ...state.ticket, escalated: escalated() });
  const page = (limit = 50, end = state.messages.length) => {
    const start = Math.max(0, end - limit);
    const messages = state.messages.slice(start, end).map(present);
    return {
      ticket: ticketView(),
      messages,
      data: messages,
      has_more: start > 0,
      escalate_suggested: state.escalateSuggested && !escalated(),
      awaiting_ai_reply: state.awaitingAiReply && !escalated(),
      human_agent_suggestion_en: demo.human_agent_suggestion_en,
    };
  };

  const addMessage = (fields) => {
    state.counter += 1;
    const message = { id: `sm_new_${state.counter}`, ticket_id: state.ticket.id, created_at: new Date().toISOString(), ...fields };
    state.messages.push(message);
    events.emit('message', present(message));
    return message;
  };
  const setStatus = (status) => {
    state.ticket.status = status;
    events.emit('ticket', ticketView());
  };

  // A knob that fails a count of answers.
  const failing = (name, res) => {
    if (!state.knobs[name]) return false;
    state.knobs[name] -= 1;
    sendJson(res, 500, { message: 'خطای سرور', error_code: 'SANDBOX_KNOB' });
    return true;
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  router.get('/api/support/tickets/active/messages', async (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const limit = Math.max(1, Math.min(100, Number.parseInt(req.query.limit, 10) || 50));
    let end = state.messages.length;
    if (req.query.before_id) {
      end = state.messages.findIndex((m) => m.id === req.query.before_id);
      if (end < 0) return sendJson(res, 404, { message: 'پیام پیدا نشد', error_code: 'MESSAGE_NOT_FOUND' });
    } else {
      if (state.knobs.first_page_delay_ms) await sleep(state.knobs.first_page_delay_ms);
      if (failing('first_page_fail', res)) return undefined;
    }
    return page(limit, end);
  });

  const userText = (text) => {
    if (!text || escalated()) return;
    state.userTexts += 1;
    state.awaitingAiReply = true;
    if (state.userTexts >= 2) state.escalateSuggested = true;
  };

  router.post('/api/support/tickets/active/messages', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    if (failing('send_fail', res)) return undefined;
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
      const message = present(addMessage(fields));
      userText(text);
      return { ...page(), status: 'success', message: null, created: message };
    }
    const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
    const text = String(body.body === undefined ? '' : body.body).trim();
    if (!text) return sendJson(res, 422, { message: 'پیام خالی است', error_code: 'EMPTY_MESSAGE' });
    const message = present(addMessage({ sender: 'user', body: text }));
    userText(text);
    return { ...page(), status: 'success', message: null, created: message };
  });

  router.get('/api/support/attachments/:id', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const attachment = state.attachments.get(req.params.id);
    if (!attachment) return sendJson(res, 404, { message: 'پیوست پیدا نشد', error_code: 'ATTACHMENT_NOT_FOUND' });
    res.writeHead(200, { 'Content-Type': attachment.type, 'Content-Length': attachment.data.length });
    res.end(attachment.data);
    return undefined;
  });

  router.post('/api/support/tickets/active/generate-reply', async (req, res) => {
    if (!signedIn(req, res)) return undefined;
    if (state.knobs.generate_delay_ms) await sleep(state.knobs.generate_delay_ms);
    if (failing('generate_fail', res)) return undefined;
    const message = present(addMessage(structuredClone(demo.generated_reply)));
    state.awaitingAiReply = false;
    return { ...page(), status: 'success', message: null, created: message };
  });

  router.post('/api/support/tickets/active/escalate', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    if (failing('escalate_fail', res)) return undefined;
    state.ticket.assigned_to = demo.escalation.assigned_to;
    state.awaitingAiReply = false;
    state.escalateSuggested = false;
    setStatus(demo.escalation.status);
    const message = present(addMessage({ sender: 'system', body: demo.escalation.message }));
    return { ...page(), status: 'success', message: null, created: message };
  });

  // The legacy script: pages of 20 counted from the newest, each newest
  // first; the user's token names nobody in particular here.
  const legacyPage = (number) => {
    const size = 20;
    const end = Math.max(0, state.messages.length - number * size);
    const start = Math.max(0, end - size);
    return state.messages.slice(start, end).map((m) => ({
      id: m.id,
      user_token: m.sender === 'user' ? 'legacy-user' : null,
      msg: m.body,
      from: m.sender === 'user' ? 'from_user' : m.sender === 'system' ? 'from_system' : 'from_admin',
      time: m.created_at,
    })).reverse();
  };
  const legacy = (req, res) => {
    const type = req.query.type;
    if (type === 'get') {
      if (Number(req.query.page || 0) === 0 && failing('first_page_fail', res)) return undefined;
      return { status: 'success', message: null, data: legacyPage(Number(req.query.page || 0)) };
    }
    if (type === 'send') {
      if (failing('send_fail', res)) return undefined;
      const text = String(req.query.msg || '').trim();
      if (!text) return { status: 'error', message: 'پیام خالی است' };
      addMessage({ sender: 'user', body: text });
      return { status: 'success', message: null, data: legacyPage(0) };
    }
    return { status: 'error', message: 'unknown type' };
  };
  router.get('/v10/orvanta/support.php', legacy);
  router.post('/v10/orvanta/support.php', legacy);

  router.control('GET', 'support', () => ({
    ticket: state.ticket,
    messages: state.messages,
    attachments: [...state.attachments].map(([id, a]) => ({ id, type: a.type, filename: a.filename, size: a.data.length })),
    sockets: state.sockets.size,
  }));
  router.control('GET', 'support/joins', () => ({ joins: state.joins }));
  router.control('POST', 'support/agent-message', (req) => {
    const body = (req.body && req.body.json) || {};
    const fields = { ...structuredClone(demo.agent_message) };
    if (typeof body.body === 'string') fields.body = body.body;
    if (body.image) {
      const id = 'att_demo_1';
      fields.attachment_id = id;
      fields.attachment_url = `/api/support/attachments/${id}`;
    }
    return { message: present(addMessage(fields)) };
  });
  router.control('POST', 'support/ticket', (req) => {
    const body = (req.body && req.body.json) || {};
    if (typeof body.status !== 'string') throw new Error('"status" must be text');
    setStatus(body.status);
    return { ticket: ticketView() };
  });
  router.control('POST', 'support/drop-sockets', () => {
    events.emit('drop');
    return { ok: true };
  });
  router.control('POST', 'support/emit', (req) => {
    const body = (req.body && req.body.json) || {};
    events.emit('raw', { event: String(body.event), payload: body.payload });
    return { ok: true };
  });
  router.control('POST', 'support/knobs', (req) => {
    const body = (req.body && req.body.json) || {};
    if (body.empty_ticket) state.messages = [];
    Object.assign(state.knobs, body);
    return { knobs: state.knobs };
  });

  // What the socket module needs of this one.
  context.support = {
    events,
    ticketId: () => state.ticket.id,
    sockets: () => state.sockets,
    joins: () => state.joins,
  };
};
