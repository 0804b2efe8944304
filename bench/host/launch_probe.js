// Run by the host (TESSALY_HOST_PROBE) once its page has loaded: when the home screen's recent
// list was drawn, and when the book "Big Book" opened from it had its chapter in the editor.
// Times are wall-clock milliseconds since the epoch.
const frame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
const until = async (test) => {
  const end = performance.now() + 60000;
  while (!test()) {
    if (performance.now() > end) throw new Error('timed out');
    await new Promise((done) => setTimeout(done, 5));
  }
};
const now = () => performance.timeOrigin + performance.now();

await until(() => document.querySelector('[title="Open Big Book"]'));
await frame();
const drawn = now();
document.querySelector('[title="Open Big Book"]').click();
await until(() => document.querySelector('.cm-content'));
await frame();
return { drawn, opened: now() };
