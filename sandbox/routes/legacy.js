'use strict';

// The older form-based interface: PHP-style scripts under "/v10/orvanta/".
// "home.php" doubles as the legacy reachability probe; "update.php" answers
// whether the build named by "version" is older than the latest build;
// "register.php" (query "device_name", "device_id", "user_tag", "version")
// answers a fixed success, and the request log keeps what was sent.
//
//   GET|POST /v10/orvanta/home.php?user_tag&version&amount&page&support_area
//        &mature_allowed -> {"status": "success", "code": "200", "data":
//        {"page": "home", "data": rows, "setting"}}; without "page" (the
//        probe) no rows; page "0" starts with a "carousel_slider" row
//        ("ویژه", two cards) and two grid rows, page "1" has two more grid
//        rows, later pages none (data/legacy.json "home_pages")
//   GET  /v10/orvanta/artist.php?type=get&mtype=suggestion&version&user_tag
//        &limit&page -> {"status": "success", "result": [...]}: "limit"
//        artists from "page" * "limit" (three artists in all)
//
// A failing home or artist answer (503, 500, a dropped connection) is a
// scripted answer on the path (POST /__sandbox/answers).
module.exports = function register(router, { data }) {
  const home = (request) => {
    const legacy = data.get('legacy');
    const page = request.query.page;
    if (page === undefined) return legacy.home;
    const rows = legacy.home_pages[Number(page)] || [];
    return { ...legacy.home, data: { ...legacy.home.data, data: rows } };
  };
  router.get('/v10/orvanta/home.php', home);
  router.post('/v10/orvanta/home.php', home);

  router.get('/v10/orvanta/artist.php', (request) => {
    const artists = data.get('legacy').artists;
    const limit = Number(request.query.limit || 20);
    const page = Number(request.query.page || 0);
    return { status: 'success', result: artists.slice(page * limit, (page + 1) * limit) };
  });

  const update = (request) => {
    const info = data.get('legacy').update;
    const version = Number(request.query.version ?? request.body?.json?.version ?? NaN);
    const needUpdate = Number.isFinite(version) && version < info.latest_build;
    return { need_update: needUpdate, ...info, mandatory: needUpdate && info.mandatory };
  };
  router.get('/v10/orvanta/update.php', update);
  router.post('/v10/orvanta/update.php', update);

  const register = () => data.get('legacy').register;
  router.get('/v10/orvanta/register.php', register);
  router.post('/v10/orvanta/register.php', register);
};
