// Run by the host (TESSALY_HOST_PROBE) inside the loaded page, as the body of an async function.
// Reports what the smoke test checks: the bridge's answers and refusals, the page, the packed
// files, a request to the backend with the token, and the content-security policy.
const bridge = window.webkit.messageHandlers.tessaly;
const call = async (message) => {
  try {
    return { ok: await bridge.postMessage(message) };
  } catch (error) {
    return { error: String((error && error.message) || error) };
  }
};
const status = async (url) => {
  try {
    return (await fetch(url)).status;
  } catch (error) {
    return String(error);
  }
};

const out = {};
out.version = await call({ call: 'appVersion', args: {} });
out.token = await call({ call: 'sessionToken', args: {} });
out.unknownCall = await call({ call: 'runShellCommand', args: { command: 'true' } });
out.javascriptUrl = await call({ call: 'openUrl', args: { url: 'javascript:alert(1)' } });
out.fileUrl = await call({ call: 'openUrl', args: { url: 'file:///etc/passwd' } });
out.badDialog = await call({ call: 'openDialog', args: { directory: 'yes', multiple: false, title: 'x' } });
out.notAnObject = await call('appVersion');

out.title = document.title;
out.location = location.href;
out.size = [window.innerWidth, window.innerHeight];
// Style sheets served with the wrong type are dropped without a word: count the rules that applied.
out.styleRules = [...document.styleSheets].reduce((count, sheet) => count + sheet.cssRules.length, 0);
out.scriptsLoaded = document.querySelectorAll('script[src]').length > 0 && !!document.getElementById('root');
out.missingAsset = await status('tessaly://app/assets/no-such-file.js');
const route = await fetch('tessaly://app/some/client/route');
out.unknownRoute = { status: route.status, isIndex: (await route.text()).includes('id="root"') };

// The window opens before the backend listens, so the page retries as the home screen does
// (once only where the smoke test starts no backend that could answer).
const backendAttempts = 100;
for (let attempt = 0; attempt < backendAttempts; attempt += 1) {
  try {
    const reply = await fetch('http://localhost:8000/api/projects/recent', {
      headers: { Authorization: `Bearer ${out.token.ok}` },
    });
    out.backend = { status: reply.status };
    break;
  } catch (error) {
    out.backend = { error: String(error) };
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

// A connection anywhere but the backend must be stopped by the policy, not just fail.
const violation = new Promise((resolve) => {
  document.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective), { once: true });
  setTimeout(() => resolve(null), 3000);
});
fetch('http://127.0.0.1:9/').catch(() => {});
out.foreignConnect = await violation;

// Navigation away from the app is refused: the page stays where it is.
window.location.href = 'https://example.com/';
await new Promise((resolve) => setTimeout(resolve, 300));
out.afterNavigation = location.href;

// Leave a question open: the host must still close when told to (SIGTERM) while it is up.
setTimeout(() => window.confirm('Still there?'), 100);

return JSON.stringify(out);
