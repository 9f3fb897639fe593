// node test/screenshots.mjs FOLDER: the page after the example's run, wide and
// narrow, as FOLDER/web-wide.png and FOLDER/web-narrow.png.
import path from 'node:path';
import { startServer, openBrowser, openPage, fixedClock } from './support.mjs';

const folder = path.resolve(process.argv[2] || '.');
const server = await startServer();
try {
  for (const [name, viewport, full] of [['web-wide.png', { width: 1280, height: 1000 }, false], ['web-narrow.png', { width: 390, height: 844 }, false]]) {
    const browser = await openBrowser(viewport);
    try {
      const { page, errors } = await openPage(browser.context, server, fixedClock.query);
      await page.click('#run');
      await page.waitForSelector('body[data-run-state="finished"]');
      await page.locator(name === 'web-wide.png' ? '#results-heading' : '#results-heading').scrollIntoViewIfNeeded();
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.screenshot({ path: path.join(folder, name), fullPage: full });
      if (errors.length) throw new Error(errors.join('\n'));
      console.log(path.join(folder, name));
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
