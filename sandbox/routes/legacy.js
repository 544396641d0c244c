'use strict';

// The older form-based interface: PHP-style scripts under "/v10/orvanta/".
// "home.php" doubles as the legacy reachability probe; "update.php" answers
// whether the build named by "version" is older than the latest build;
// "register.php" (query "device_name", "device_id", "user_tag", "version")
// answers a fixed success, and the request log keeps what was sent.
module.exports = function register(router, { data }) {
  const home = () => data.get('legacy').home;
  router.get('/v10/orvanta/home.php', home);
  router.post('/v10/orvanta/home.php', home);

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
