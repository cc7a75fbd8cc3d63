// Offline and installable: the service worker keeps the page's files of this build.
// A worker that takes over a page it did not load brings a new build; the page says so
// next to its own status, and the next load shows the new build.
export function keepOffline(say) {
  if (!('serviceWorker' in navigator))
    return;
  const hadController = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadController)
      say('A new version of the page is ready: reload to use it.');
  });
  navigator.serviceWorker.register('sw.js').catch((error) =>
    say(`The page cannot work offline here: ${error.message}.`));
}
