// The run's files as downloads, each by itself and all in one zip. A file's
// download is made when it is asked for, so a run of a million nodes does not
// hold a second copy of every file.
import { zipSync } from 'fflate';

function formatSize(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

function downloadLink(name, label, makeBytes) {
  const link = document.createElement('a');
  link.href = '#';
  link.download = name;
  link.textContent = label;
  let address = null;
  link.addEventListener('click', (event) => {
    // The file is made on the first click and handed over by an anchor of its own,
    // so that the browser never sees the link change under the click.
    event.preventDefault();
    address ??= URL.createObjectURL(new Blob([makeBytes()], { type: 'application/octet-stream' }));
    link.dataset.address = address;
    const anchor = document.createElement('a');
    anchor.href = address;
    anchor.download = name;
    document.body.append(anchor);
    anchor.click();
    anchor.remove();
  });
  return link;
}

// Fills `list` with one link a file (in `order` first, then any other) and a zip of all.
export function listFiles(list, files, order, zipName) {
  for (const old of list.querySelectorAll('a[data-address]')) URL.revokeObjectURL(old.dataset.address);
  list.replaceChildren();
  const names = [...order.filter((n) => n in files), ...Object.keys(files).filter((n) => !order.includes(n)).sort()];
  for (const name of names) {
    const item = document.createElement('li');
    item.append(downloadLink(name, name, () => files[name]), ` ${formatSize(files[name].length)}`);
    list.append(item);
  }
  if (names.length > 0) {
    const item = document.createElement('li');
    item.className = 'zip';
    const all = {};
    for (const name of names) all[name] = [files[name], { level: 0, mtime: new Date(1980, 0, 1) }];
    item.append(downloadLink(zipName, `All files (${zipName})`, () => zipSync(all)));
    list.append(item);
  }
}
