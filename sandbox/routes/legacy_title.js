'use strict';

const { sendJson } = require('../lib/base');
const { catalogueOf } = require('../lib/catalogue');

// The title page's scripts of the older form-based interface, with the demo
// data of data/legacy_title.json. Every parameter comes in the query string,
// also for POST; the request log keeps the raw target, so the order the
// client sent is visible there. Every answer is strict: texts where texts
// are expected.
//
//   GET  /v10/orvanta/video.php?tag&user_tag&type=get&limit&version
//        -> the title object; an unknown tag answers the text "Not Found"
//   POST /v10/orvanta/user_bookmark.php, user_favorite.php
//        ?vid_tag&user_tag&type=add|remove&version
//        -> "video added successfully" / "video removed successfully"
//        ?user_tag&type=get&version -> the saved titles as light items (data/
//        legacy_title.json "saved": films and series, one without a rating,
//        "view" on some), or the text "Server busy" while switched
//   POST /v10/orvanta/suggestion.php -> a list of light title items
//   POST /v10/orvanta/photogallery.php?gallery_id -> the gallery's entries
//        (an unknown id: an empty list)
//   POST /v10/orvanta/comment.php?type=
//        get (video_tags)            -> the title's comments
//        getReply (comment_id)       -> {"status", "message", "data": [...]}
//        submitLike, submitDislike   -> {"status", "message", "data":
//                                        {"likes", "dislikes",
//                                         "user_desklik_status",
//                                         "user_like_status", "comment_id"}}
//        submitReply (reply_text)    -> the replies after the new one
//        reportSpoiler               -> {"status", "message"}
//        add (comment_vid_tag, comment_user_tag, comment_message)
//                                    -> "comment added successfully"
//   GET  /v10/orvanta/ip.php -> the location; its country is "IR" unless
//        switched
//   GET  /v10/orvanta/play_list.php?version&playlist_id&playlist_type&keyWord
//        &video_ids&vtype -> the seasons of the series whose key (common tag)
//        is "playlist_id": {"status", "code": "200", "message", "data":
//        [{"title", "episoids": [...]}]}; any other key is a play list:
//        {"status", "code": "200", "message", "data": 20 titles (the title
//        record) of 45 made-up ones "pl_<n>" of the kind "vtype", those
//        listed in "video_ids" (a JSON list) left out, with the catalogue's
//        posters and backdrops round and round}
//   POST /__sandbox/legacy-title/play-list {"form": "numeric-code" |
//        "not-json" | "normal"} -> the play list answers "code" as the number
//        200, or a body that is not JSON
//
//   POST /v10/orvanta/criticism_reciver.php?critcism_type&critcism_text
//        &version&market -> the text "success" (or the answer switched to)
//
//   The title pages' demo titles (data/legacy_title_pages.json) join those of
//   data/legacy_title.json: a film with markup and entities in its synopsis,
//   a gallery and a cast of 15 with pictures and six comments with replies
//   and a spoiler ("golnar-ink-letters"), a premium and a paid film, a series
//   of seven seasons ("kooch-seven-seasons") and one with a season of 60
//   episodes ("darya-long-season"), and the two similar titles.
//
//   POST /__sandbox/legacy-title/criticism {"answer"?: "..."}
//        what "criticism_reciver.php" answers (default "success")
//   POST /__sandbox/legacy-title/delay {"tag", "ms"}
//        "video.php" answers that title "ms" milliseconds late (0 or no tag:
//        no delay)
//   POST /__sandbox/legacy-title/ip {"country"?: "US", "fail"?: true}
//        the location's country, or a 500 answer
//   POST /__sandbox/legacy-title/saved {"notJson"?: true}
//        the saved lists' "get" answers the text "Server busy"
//   GET  /__sandbox/legacy-title -> bookmarks, favourites, comments added,
//        replies, likes, spoiler reports and feedback received
module.exports = function register(router, { data }) {
  const catalogue = catalogueOf(data);
  const demo = () => {
    const d = data.get('legacy_title');
    const pages = data.get('legacy_title_pages');
    for (const key of ['titles', 'galleries', 'comments', 'replies', 'seasons']) d[key] = { ...d[key], ...pages[key] };
    return d;
  };
  let state;
  const reset = () => {
    const d = demo();
    state = {
      bookmarks: {},
      favorites: {},
      comments: JSON.parse(JSON.stringify(d.comments)),
      replies: JSON.parse(JSON.stringify(d.replies)),
      likes: [],
      reports: [],
      country: d.location.country,
      ipFails: false,
      delay: { tag: '', ms: 0 },
      counter: 0,
      criticismAnswer: 'success',
      criticism: [],
      playListForm: 'normal',
      savedNotJson: false,
    };
  };
  reset();
  router.onReset(reset);

  const sendText = (res, status, text) => {
    res.writeHead(status, { 'content-type': 'text/html; charset=utf-8' });
    res.end(text);
  };
  const base = '/v10/orvanta/';

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  router.get(`${base}video.php`, async (request, res) => {
    const tag = request.query.tag ?? '';
    if (state.delay.ms > 0 && state.delay.tag === tag) await sleep(state.delay.ms);
    const title = demo().titles[tag];
    if (!title) return sendText(res, 200, 'Not Found');
    return title;
  });

  const saved = (list) => (request, res) => {
    const userTag = request.query.user_tag ?? '';
    const tag = request.query.vid_tag ?? '';
    const entries = (list[userTag] = list[userTag] ?? []);
    if (request.query.type === 'add') {
      if (!entries.includes(tag)) entries.push(tag);
      return sendText(res, 200, 'video added successfully');
    }
    if (request.query.type === 'remove') {
      list[userTag] = entries.filter((t) => t !== tag);
      return sendText(res, 200, 'video removed successfully');
    }
    if (request.query.type === 'get') {
      if (state.savedNotJson) return sendText(res, 200, 'Server busy');
      return sendJson(res, 200, demo().saved[list === state.bookmarks ? 'bookmark' : 'favorite']);
    }
    return sendText(res, 200, 'unknown type');
  };
  router.post(`${base}user_bookmark.php`, (request, res) => saved(state.bookmarks)(request, res));
  router.post(`${base}user_favorite.php`, (request, res) => saved(state.favorites)(request, res));

  router.post(`${base}suggestion.php`, () => demo().suggestions);
  router.post(`${base}photogallery.php`, (request) => demo().galleries[request.query.gallery_id ?? ''] ?? []);

  const likeAnswer = (id, liked) => {
    const comment = Object.values(state.comments).flat().find((c) => c.id === id);
    if (comment) {
      const key = liked ? 'total_likes' : 'total_un_likes';
      comment[key] = String(Number(comment[key]) + 1);
    }
    state.likes.push({ comment_id: id, liked });
    return {
      status: 'success',
      message: liked ? 'liked' : 'disliked',
      data: {
        likes: comment ? comment.total_likes : '0',
        dislikes: comment ? comment.total_un_likes : '0',
        user_desklik_status: liked ? 0 : 1,
        user_like_status: liked ? 1 : 0,
        comment_id: id,
      },
    };
  };
  const repliesOf = (id) => ({ status: 'success', message: 'replies', data: state.replies[id] ?? [] });

  router.post(`${base}comment.php`, (request, res) => {
    const q = request.query;
    switch (q.type) {
      case 'get':
        return state.comments[q.video_tags ?? ''] ?? [];
      case 'getReply':
        return repliesOf(q.comment_id ?? '');
      case 'submitLike':
        return likeAnswer(q.comment_id ?? '', true);
      case 'submitDislike':
        return likeAnswer(q.comment_id ?? '', false);
      case 'submitReply': {
        const id = q.comment_id ?? '';
        state.counter += 1;
        (state.replies[id] = state.replies[id] ?? []).push({
          id: String(9100 + state.counter), user_tag: q.user_tag ?? '', comment_id: id, commont_status: '1',
          reply_text: q.reply_text ?? '', full_name: 'شما',
        });
        return repliesOf(id);
      }
      case 'reportSpoiler':
        state.reports.push({ comment_id: q.comment_id ?? '', user_tag: q.user_tag ?? '' });
        return { status: 'success', message: 'reported' };
      case 'add': {
        const tag = q.comment_vid_tag ?? '';
        state.counter += 1;
        (state.comments[tag] = state.comments[tag] ?? []).unshift({
          id: String(600 + state.counter), user_tag: q.comment_user_tag ?? '', vid_tag: tag,
          comment: q.comment_message ?? '', time: new Date().toISOString().slice(0, 19).replace('T', ' '),
          score: '0', total_likes: '0', total_un_likes: '0', total_replied: '0', user_liked: '0',
          user_desliked: '0', spoil_status: 'notSpoiled',
        });
        return sendText(res, 200, 'comment added successfully');
      }
      default:
        return sendText(res, 200, 'unknown type');
    }
  });

  // A play list of 45 made-up titles of the kind asked ("vtype"), those
  // listed in "video_ids" left out, 20 per answer.
  const playListTitles = (query) => {
    let listed = [];
    try {
      const parsed = JSON.parse(query.video_ids ?? '[]');
      listed = Array.isArray(parsed) ? parsed : [];
    } catch (error) {
      listed = [];
    }
    const taken = new Set(listed.map(String));
    const key = query.keyWord || query.playlist_id || '';
    const titles = [];
    for (let n = 1; n <= 45 && titles.length < 20; n += 1) {
      const id = `pl_${n}`;
      if (taken.has(id)) continue;
      const series = query.vtype === 'series' || (query.vtype !== 'movie' && n % 3 === 0);
      titles.push({
        id, title: `${key} ${n}`.trim(), imdb: String(5 + (n % 40) / 10), tag: `playlist-title-${n}`,
        desc: '', thumbnail_1x: catalogue.demoPicture(n - 1), thumbnail_2x: n % 2 === 0 ? catalogue.demoPicture(n - 1, 'backdrop') : '',
        view: String(100 + n), type: series ? 'session' : 'video', common_tag: `playlist-title-${n}`,
      });
    }
    return titles;
  };

  router.get(`${base}play_list.php`, (request, res) => {
    const seasons = (demo().seasons ?? {})[request.query.playlist_id ?? ''];
    if (seasons) return { status: 'success', code: '200', message: 'seasons', data: seasons };
    if (state.playListForm === 'not-json') return sendText(res, 200, '<html>maintenance</html>');
    const titles = playListTitles(request.query);
    return { status: 'success', code: state.playListForm === 'numeric-code' ? 200 : '200', message: 'playlist', data: titles };
  });
  router.control('POST', 'legacy-title/play-list', (request) => {
    const body = request.body?.json ?? {};
    state.playListForm = ['numeric-code', 'not-json'].includes(body.form) ? body.form : 'normal';
    return { form: state.playListForm };
  });

  router.post(`${base}criticism_reciver.php`, (request, res) => {
    state.criticism.push({ query: request.query, body: request.body ?? null });
    return sendText(res, 200, state.criticismAnswer);
  });

  router.get(`${base}ip.php`, (request, res) => {
    if (state.ipFails) return sendJson(res, 500, { message: 'location service down' });
    return { ...demo().location, country: state.country };
  });

  router.control('POST', 'legacy-title/ip', (request) => {
    const body = request.body?.json ?? {};
    state.country = body.country ?? demo().location.country;
    state.ipFails = body.fail === true;
    return { country: state.country, fail: state.ipFails };
  });
  router.control('POST', 'legacy-title/criticism', (request) => {
    const body = request.body?.json ?? {};
    state.criticismAnswer = typeof body.answer === 'string' ? body.answer : 'success';
    return { answer: state.criticismAnswer };
  });
  router.control('POST', 'legacy-title/delay', (request) => {
    const body = request.body?.json ?? {};
    state.delay = { tag: String(body.tag ?? ''), ms: Number.isFinite(body.ms) ? Math.max(0, body.ms) : 0 };
    return state.delay;
  });
  router.control('POST', 'legacy-title/saved', (request) => {
    state.savedNotJson = (request.body?.json ?? {}).notJson === true;
    return { notJson: state.savedNotJson };
  });
  router.control('GET', 'legacy-title', () => ({
    bookmarks: state.bookmarks,
    favorites: state.favorites,
    comments: state.comments,
    replies: state.replies,
    likes: state.likes,
    reports: state.reports,
    criticism: state.criticism,
  }));
};
