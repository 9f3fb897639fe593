// node test/screenshots.mjs FOLDER: the page after the example's run, wide and
// narrow, as FOLDER/web-wide.png and FOLDER/web-narrow.png.
import path from 'node:path';
import { startServer, openBrowser, openPage, fixedClock } from './support.mjs';

const folder = path.resolve(process.argv[2] || '.');
const server = await startServer();
try {
  // Wide: the case and the first plots; narrow: the results, as a phone shows them.
  const shots = [['web-wide.png', { width: 1280, height: 1500 }, null], ['web-narrow.png', { width: 390, height: 844 }, '#results-heading']];
  for (const [name, viewport, scrollTo] of shots) {
    const browser = await openBrowser(viewport);
    try {
      const { page, errors } = await openPage(browser.context, server, fixedClock.query);
      await page.click('#run');
      await page.waitForSelector('body[data-run-state="finished"]');
      if (scrollTo) await page.evaluate((s) => document.querySelector(s).scrollIntoView(), scrollTo);
      await page.screenshot({ path: path.join(folder, name) });
      if (errors.length) throw new Error(errors.join('\n'));
      console.log(path.join(folder, name));
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
