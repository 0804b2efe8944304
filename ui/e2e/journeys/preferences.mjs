// Theme and text size live in the settings record and survive a reload.
import { check, journey, poll } from '../harness.mjs';

const rootFontSize = (page) => page.evaluate(() => getComputedStyle(document.documentElement).fontSize);
const themeAttr = (page) => page.evaluate(() => document.documentElement.getAttribute('data-theme'));

journey('the theme toggle persists across a reload', async ({ page, backend }) => {
  await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Lanterns', description: '', story_type: 'novel' });
  await page.reload();
  await page.getByTitle('Open Lanterns').click();
  check((await themeAttr(page)) === null, 'starts dark');
  await page.getByRole('button', { name: 'Switch to light mode' }).click();
  check((await themeAttr(page)) === 'light', 'light at once');
  await poll(async () => (await backend.api('GET', '/api/settings')).theme, (theme) => theme === 'light', {
    what: 'the stored theme',
  });
  await page.reload();
  await poll(() => themeAttr(page), (value) => value === 'light', { what: 'light after the reload' });
  await page.getByTitle('Open Lanterns').click();
  await page.getByRole('button', { name: 'Switch to dark mode' }).click();
  check((await themeAttr(page)) === null, 'dark again');
});

journey('the text size sets the root font size', async ({ page, backend }) => {
  check((await rootFontSize(page)) === '16px', 'starts at 16 px');
  await backend.api('PUT', '/api/settings', { ui_scale: 'largest' });
  await page.reload();
  await poll(() => rootFontSize(page), (size) => size === '19px', { what: 'the largest step' });
  await backend.api('PUT', '/api/settings', { ui_scale: 'larger_plus' });
  await page.reload();
  await poll(() => rootFontSize(page), (size) => size === '18px', { what: 'the larger_plus step' });
  const entry = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--text-entry-size'));
  check(entry.trim() === '19px', `text-entry size ${entry}`);
});
