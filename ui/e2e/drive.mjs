// The few operations a journey needs, satisfied both by the Chromium harness (Playwright) and by
// the real window (WebDriver on the desktop host), so a journey is written once and runs in both
// engines. A target is one of { button: 'Save' } (a button by its accessible name), { title: … },
// { text: … } (the innermost element with exactly that text) or { css: … }; `within` (a CSS
// selector) narrows it.
import { writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { noText, poll, seeText, WAIT_MS } from './harness.mjs';
import { Keys } from './window/webdriver.mjs';

const shotPath = (name) => join(tmpdir(), `tessaly-${name}.png`);

export function playwrightDrive(page) {
  const locate = ({ within, button, title, text, css }) => {
    const scope = within ? page.locator(within).first() : page;
    if (button) return scope.getByRole('button', { name: button, exact: true }).first();
    if (title) return scope.getByTitle(title, { exact: true }).first();
    if (text) return scope.getByText(text, { exact: true }).first();
    return scope.locator(css).first();
  };
  return {
    engine: 'chromium',
    reload: () => page.reload(),
    click: (target) => locate(target).click(),
    waitFor: (target) => locate(target).waitFor({ timeout: WAIT_MS }),
    type: (text) => page.keyboard.type(text),
    /** "Control+s", "Escape", "Control+End": one key, with modifiers held. */
    press: (keys) => page.keyboard.press(keys),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitText: (text) => seeText(page, text),
    waitGone: (text) => noText(page, text),
    /** Clicks `target`, which opens a prompt, and answers it with `answer`. */
    async clickAndAnswer(target, answer) {
      page.once('dialog', (dialog) => void dialog.accept(answer));
      await locate(target).click();
    },
    async screenshot(name) {
      const path = shotPath(name);
      await page.screenshot({ path });
      return path;
    },
  };
}

/** The page-side finder of a target: marks the element so that WebDriver clicks that very one. */
const markTarget = `
  const [{ within, button, title, text, css }] = arguments;
  document.querySelectorAll('[data-drive-target]').forEach((node) => node.removeAttribute('data-drive-target'));
  const scope = within ? document.querySelector(within) : document;
  if (!scope) return false;
  const shown = (node) => node.getClientRects().length > 0;
  const nameOf = (node) => (node.getAttribute('aria-label') ?? node.textContent ?? '').trim();
  let found;
  if (button) found = [...scope.querySelectorAll('button, [role="button"]')].find((node) => shown(node) && nameOf(node) === button);
  else if (title) found = [...scope.querySelectorAll('[title]')].find((node) => shown(node) && node.getAttribute('title') === title);
  else if (text) {
    const all = [...scope.querySelectorAll('*')].filter((node) => shown(node) && node.innerText?.trim() === text);
    found = all.find((node) => !all.some((other) => other !== node && node.contains(other)));
  } else found = scope.querySelector(css);
  if (!found) return false;
  found.setAttribute('data-drive-target', '');
  return true;`;

const keyOf = (name) => Keys[name] ?? name;

export function webdriverDrive(driver) {
  const evaluate = (fn, arg) => driver.script(`return await (${fn.toString()})(arguments[0]);`, arg ?? null);
  const bodyText = () => driver.script('return document.body.innerText;');
  async function mark(target) {
    await poll(() => driver.script(markTarget, target), Boolean, { timeout: WAIT_MS, what: `the element ${JSON.stringify(target)}` });
  }
  return {
    engine: 'webkitgtk',
    reload: () => driver.session('POST', '/refresh', {}),
    async click(target) {
      await mark(target);
      await driver.click('[data-drive-target]');
    },
    waitFor: mark,
    type: (text) => driver.type(text),
    async press(keys) {
      const names = keys.split('+').map(keyOf);
      const actions = [...names.map((value) => ({ type: 'keyDown', value })), ...names.reverse().map((value) => ({ type: 'keyUp', value }))];
      await driver.session('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    },
    evaluate,
    waitText: (text) => poll(bodyText, (shown) => typeof shown === 'string' && shown.includes(text), { what: `"${text}" shown` }),
    waitGone: (text) => poll(bodyText, (shown) => typeof shown === 'string' && !shown.includes(text), { what: `"${text}" to go` }),
    async clickAndAnswer(target, answer) {
      await mark(target);
      await driver.click('[data-drive-target]');
      await poll(() => driver.session('GET', '/alert/text').then(() => true, () => false), Boolean, { what: 'the prompt' });
      await driver.session('POST', '/alert/text', { text: answer });
      await driver.session('POST', '/alert/accept', {});
    },
    async screenshot(name) {
      const path = shotPath(`window-${name}`);
      await writeFile(path, await driver.screenshot());
      return path;
    },
  };
}
