'use strict';
// One call of the class server's JSON API, as the page's sign-in, its sync and the teacher's view
// make it: the session's cookie, the CSRF token on a change, nothing cached. What a failure
// means is each caller's own (a message in the tool bar, a retry later, a line in a dialog).

const KarelClassApi = (() => {
  // Resolves to { status, ok, data }: data is the answer's JSON object, or null where there is
  // none (304, a plain web server's or a proxy's page); status is 0 when the server was not
  // reached at all.
  async function request(url, method, body, csrf) {
    const headers = { Accept: 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (method !== 'GET' && csrf !== null && csrf !== undefined) headers['X-Karel-CSRF'] = csrf;
    let response;
    try {
      response = await fetch(url, {
        method, headers, credentials: 'same-origin', cache: 'no-store',
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch (error) {
      return { status: 0, ok: false, data: null };
    }
    let data = null;
    if (response.status !== 304) {
      try {
        data = await response.json();
      } catch (error) {
        // Not the class server's JSON.
      }
    }
    if (data === null || typeof data !== 'object') data = null;
    return { status: response.status, ok: response.ok, data };
  }

  return { request };
})();
