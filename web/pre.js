// Runs inside the program's JavaScript before it starts: the lasting store and the page's hooks
// the program calls (savePrefs, pageHeld, resumeAudio).

// The preference store's folder lives in IndexedDB: read back before main() opens the store,
// copied out after each change of the file (WebMain.cpp asks for that through savePrefs).
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  FS.mkdir('/prefs');
  FS.mount(IDBFS, {}, '/prefs');
  addRunDependency('prefs');
  FS.syncfs(true, function (error) {
    if (error) err('the saved progress could not be read from the browser: ' + error);
    removeRunDependency('prefs');
  });
}]);

// One copy at a time; a change while one runs is copied by one more right after it.
Module['prefsSaving'] = false;
Module['prefsDirty'] = false;
Module['prefsSaves'] = 0;
Module['savePrefs'] = function () {
  if (Module['prefsSaving']) { Module['prefsDirty'] = true; return; }
  Module['prefsSaving'] = true;
  Module['prefsDirty'] = false;
  FS.syncfs(false, function (error) {
    Module['prefsSaving'] = false;
    if (error) err('the progress could not be saved in the browser: ' + error);
    else Module['prefsSaves']++;
    if (Module['prefsDirty']) Module['savePrefs']();
  });
};

// Browsers start sound only from a tap, a click or a key.
Module['resumeAudio'] = function () {
  if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state === 'suspended')
    AL.currentCtx.audioCtx.resume();
};
