// The browser side of the page's platform (display/web/browser_calls.h declares each call).
//
// The page holds, by these ids: `vesk-page` (what goes fullscreen), `vesk-stage` (the space
// the picture fills), `vesk-screen` (the canvas), `vesk-line` (the line under the canvas),
// `vesk-fullscreen` (the fullscreen button), `vesk-loading` (what shows until the first
// frame), `vesk-side` (what shows beside the picture: the page's panels and the keypad; the
// page's class `vesk-side-shown` says whether any of it shows), `vesk-keypad` (buttons, each
// with the key text it types in `data-key`: "1", "A", "Enter", "Escape", "Backspace"; buttons
// with `data-panel` show the letters' panel of that name), `vesk-keys` (the button that shows
// and hides the keypad, shown from the start on a touch screen) and `vesk-typing` (a hidden
// text field: a tap on the picture focuses it, so that a phone's own keyboard comes up, and
// what is typed into it goes to the program). Keys are listened to on the whole window; every
// key of the player's, from the keyboard, the keypad or the text field, raises the window's
// `vesk-key` event.
//
// The program's rests end early on whatever the page hears (keys, and socket news through
// `Module.veskWake`), and while the page is hidden, when the browser slows its timers down,
// they are timed by a worker of their own, whose timers the browser leaves alone.
//
// The window's own keys never reach the program: F11 and Alt+Enter toggle fullscreen, F12
// offers a screenshot. Every other key goes to the program, and the browser does nothing with
// it (no scrolling, no focus moves, no menus), except for Ctrl or Meta with a key that is not
// a function key: reload, zoom, closing the tab and the like stay the browser's.
//
// Test hooks, on `window.veskaronTest`:
//   fixTimeOfDay(hours, minutes, seconds): from the next pump on, the time of day starts there
//     and moves on by 1 ms at each read of it, and by nothing else; a wait for the clock to
//     change no longer sleeps. The computer's random numbers follow the clock, so with it a
//     game repeats exactly.
//   tones(): every tone asked for since the page opened, as [frequency in Hz, duration in ticks]
//     (past 100 000 of them, the older half is let go).
//   screen(): a promise of the screen at its native size, as a PNG data URL.
//   state(): {program, keysTaken, emptyPolls, lastKey, title, line, firstFrameMs, sound,
//     inCall}: the running program, the key texts it has read, the polls since the last that
//     found none, the bytes of the last key text it read, the tab's title, the line under the
//     canvas, when the first frame was drawn (ms after navigation), the sound's state ('not
//     started' before the first key or click, then Web Audio's: 'running', 'suspended'), its
//     sample rate and the samples handed to it so far (soundSamples), whether a call is up.
var LibraryVeskWeb = {
  $VeskWeb: {
    canvas: null,
    context: null,
    native: null,
    nativeContext: null,
    scaled: null,
    scaledContext: null,
    paintedFor: null,
    stage: null,
    line: null,
    page: null,
    keys: [],
    keysHeld: 64,
    canvasChanged: true,
    canvasWidth: 0,
    canvasHeight: 0,
    measuredRatio: 0,
    measureNow: null,
    leftAlt: false,
    rightAlt: false,
    screenshotRequests: 0,
    audio: null,
    sources: [],
    fixedClock: null,
    screenWaiters: [],
    screenRequested: false,
    tones: [],
    tonesKept: 100000,
    // The resting program's way back, while it rests (vesk_web_rest), and its timer.
    wakeUp: null,
    wakeTimer: null,
    // A task of its own that ends a rest: a message, which the browser does not slow down.
    wakeChannel: null,
    wakePosted: false,
    // The worker that times rests while the page is hidden; false where none can be had.
    timerWorker: null,
    workerTimers: {},
    nextWorkerTimer: 1,
    inCall: false,
    ringing: false,
    typing: null,
    state: {
      program: '',
      keysTaken: 0,
      emptyPolls: 0,
      lastKey: [],
      soundSamples: 0,
      title: '',
      line: '',
      firstFrameMs: null,
      inCall: false,
    },
    // Keys that only change others; they type nothing and end no wait.
    modifierKeys: ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
                   'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock'],

    setUp: function() {
      VeskWeb.canvas = document.getElementById('vesk-screen');
      VeskWeb.context = VeskWeb.canvas.getContext('2d', {alpha: false});
      VeskWeb.stage = document.getElementById('vesk-stage') || VeskWeb.canvas;
      VeskWeb.line = document.getElementById('vesk-line');
      VeskWeb.page = document.getElementById('vesk-page') || document.documentElement;
      VeskWeb.native = document.createElement('canvas');
      VeskWeb.nativeContext = VeskWeb.native.getContext('2d');
      VeskWeb.scaled = document.createElement('canvas');
      VeskWeb.scaledContext = VeskWeb.scaled.getContext('2d');
      VeskWeb.wakeChannel = new MessageChannel();
      VeskWeb.wakeChannel.port1.onmessage = VeskWeb.wakeNow;
      Module['veskWake'] = function() { VeskWeb.wake(); };
      VeskWeb.watchSize();
      VeskWeb.setUpKeypad();
      VeskWeb.setUpTyping();
      VeskWeb.watchSide();
      document.addEventListener('visibilitychange', VeskWeb.visibilityChanged);
      window.addEventListener('keydown', VeskWeb.keyDown, true);
      window.addEventListener('keyup', VeskWeb.keyUp, true);
      window.addEventListener('blur', function() {
        VeskWeb.leftAlt = false;
        VeskWeb.rightAlt = false;
      });
      // Browsers start sound only after a key or a click on the page.
      window.addEventListener('pointerdown', VeskWeb.startAudio, true);
      var button = document.getElementById('vesk-fullscreen');
      if (button) {
        button.addEventListener('click', function() {
          button.blur();
          VeskWeb.toggleFullscreen();
        });
      }
      window.veskaronTest = {
        fixTimeOfDay: function(hours, minutes, seconds) {
          VeskWeb.fixedClock = [hours, minutes, seconds];
          VeskWeb.wake();
        },
        tones: function() { return VeskWeb.tones.slice(); },
        screen: function() {
          return new Promise(function(resolve) {
            VeskWeb.screenWaiters.push(resolve);
            VeskWeb.screenRequested = true;
            VeskWeb.wake();
          });
        },
        state: function() {
          var audio = VeskWeb.audio;
          return Object.assign({
            sound: audio ? audio.state : 'not started',
            soundRate: audio ? audio.sampleRate : 0,
          }, VeskWeb.state);
        },
      };
    },

    // The canvas's backing store follows the stage in device pixels, so the picture stays sharp
    // on HiDPI displays and as the page is zoomed or resized.
    watchSize: function() {
      var measure = function(width, height) {
        width = Math.max(1, Math.round(width));
        height = Math.max(1, Math.round(height));
        if (width !== VeskWeb.canvasWidth || height !== VeskWeb.canvasHeight) {
          VeskWeb.canvasWidth = width;
          VeskWeb.canvasHeight = height;
          VeskWeb.canvasChanged = true;
          VeskWeb.wake();
        }
      };
      var measureNow = function() {
        var box = VeskWeb.stage.getBoundingClientRect();
        var ratio = window.devicePixelRatio || 1;
        VeskWeb.measuredRatio = ratio;
        measure(box.width * ratio, box.height * ratio);
      };
      VeskWeb.measureNow = measureNow;
      measureNow();
      // The stage's size times the device pixel ratio (the ratio also changes with the page's
      // zoom, which the window's resize event reports). The ratio alone may change too (a
      // window moved to another screen), which no event need report: every look at the
      // canvas's size checks it (vesk_web_canvas_changed).
      if (typeof ResizeObserver !== 'undefined') {
        new ResizeObserver(measureNow).observe(VeskWeb.stage);
      }
      window.addEventListener('resize', measureNow);
    },

    // The keypad's buttons type their key texts; the page's `vesk-keys` button shows and hides
    // it, and a touch screen shows it from the start.
    setUpKeypad: function() {
      var keypad = document.getElementById('vesk-keypad');
      if (!keypad) {
        return;
      }
      var toggle = document.getElementById('vesk-keys');
      var show = function(shown) {
        keypad.hidden = !shown;
        if (toggle) {
          toggle.setAttribute('aria-pressed', shown ? 'true' : 'false');
        }
      };
      show(!!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches));
      if (toggle) {
        toggle.addEventListener('click', function() {
          toggle.blur();
          show(keypad.hidden);
        });
      }
      keypad.addEventListener('pointerdown', function(event) {
        // The focus stays where it was (a phone's keyboard stays up), and nothing is selected.
        event.preventDefault();
      });
      keypad.addEventListener('click', function(event) {
        var button = event.target.closest('button');
        if (!button || !keypad.contains(button)) {
          return;
        }
        event.preventDefault();
        VeskWeb.startAudio();
        var panel = button.getAttribute('data-panel');
        if (panel) {
          keypad.querySelectorAll('[data-letters]').forEach(function(letters) {
            letters.hidden = letters.getAttribute('data-letters') !== panel;
          });
          return;
        }
        var key = button.getAttribute('data-key');
        if (key) {
          VeskWeb.queueKey(key, VeskWeb.codeOf(key), 0);
        }
      });
    },

    // The place a key text's key has on a US keyboard, as a keyboard event would name it.
    codeOf: function(key) {
      if (/^[0-9]$/.test(key)) {
        return 'Digit' + key;
      }
      if (/^[A-Za-z]$/.test(key)) {
        return 'Key' + key.toUpperCase();
      }
      return key;
    },

    // A tap on the picture brings a phone's own keyboard up: a text field, out of sight, takes
    // what is typed and hands it on as keys.
    setUpTyping: function() {
      var field = document.getElementById('vesk-typing');
      if (!field) {
        return;
      }
      VeskWeb.typing = field;
      // One blank stays in the field, so that Backspace has something to take away.
      var reset = function() {
        field.value = ' ';
        field.setSelectionRange(1, 1);
      };
      reset();
      // On the click, the tap's last event: the focus moves on its mouse events before it.
      VeskWeb.canvas.addEventListener('click', function(event) {
        var touch = event.pointerType ? event.pointerType === 'touch' || event.pointerType === 'pen' :
            !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
        if (touch) {
          field.focus({preventScroll: true});
          reset();
        }
      });
      field.addEventListener('input', function(event) {
        var kind = event.inputType || '';
        if (kind === 'deleteContentBackward') {
          VeskWeb.queueKey('Backspace', 'Backspace', 0);
        } else if (kind === 'insertLineBreak' || kind === 'insertParagraph') {
          VeskWeb.queueKey('Enter', 'Enter', 0);
        } else {
          var typed = event.data !== null && event.data !== undefined ?
              event.data : field.value.replace(/^ /, '');
          Array.from(typed).forEach(function(character) {
            VeskWeb.queueKey(character, '', 0);
          });
        }
        reset();
      });
    },

    // Whether anything shows beside the picture, for the page's layout.
    watchSide: function() {
      var side = document.getElementById('vesk-side');
      if (!side || typeof MutationObserver === 'undefined') {
        return;
      }
      var update = function() {
        var shown = Array.from(side.children).some(function(child) { return !child.hidden; });
        VeskWeb.page.classList.toggle('vesk-side-shown', shown);
      };
      new MutationObserver(update).observe(side, {subtree: true, attributes: true,
                                                  attributeFilter: ['hidden']});
      update();
    },

    isFunctionKey: function(key) { return /^F[0-9]+$/.test(key); },

    // 'fullscreen', 'screenshot' or null.
    windowKeyOf: function(event) {
      if (event.key === 'F11' || (event.altKey && event.key === 'Enter')) {
        return 'fullscreen';
      }
      return event.key === 'F12' ? 'screenshot' : null;
    },

    keyDown: function(event) {
      // A phone's keyboard types into the text field, telling nothing in its key events: the
      // field's input hands the text on.
      if (event.target === VeskWeb.typing &&
          (event.key === 'Unidentified' || event.key === 'Process' || event.keyCode === 229)) {
        return;
      }
      VeskWeb.startAudio();
      if (event.code === 'AltLeft') VeskWeb.leftAlt = true;
      if (event.code === 'AltRight') VeskWeb.rightAlt = true;
      if (!event.altKey) {
        VeskWeb.leftAlt = false;
        VeskWeb.rightAlt = false;
      }
      if (event.isComposing) {
        return;
      }
      var own = VeskWeb.windowKeyOf(event);
      if (own) {
        event.preventDefault();
        if (!event.repeat) {
          if (own === 'fullscreen') {
            VeskWeb.toggleFullscreen();
          } else {
            VeskWeb.screenshotRequests++;
            VeskWeb.wake();
          }
        }
        return;
      }
      var browserKeeps = (event.ctrlKey || event.metaKey) && !VeskWeb.isFunctionKey(event.key);
      if (!browserKeeps) {
        event.preventDefault();
      }
      if (event.metaKey || VeskWeb.modifierKeys.indexOf(event.key) >= 0) {
        return;
      }
      var altGraph = event.getModifierState && event.getModifierState('AltGraph');
      var leftAlt = VeskWeb.leftAlt || (event.altKey && !VeskWeb.rightAlt);
      VeskWeb.queueKey(event.key, event.code,
                       (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (leftAlt ? 4 : 0) |
                       (VeskWeb.rightAlt ? 8 : 0) | (altGraph ? 16 : 0));
    },

    // A key of the player's for the program, by its meaning and its place.
    queueKey: function(key, code, flags) {
      if (VeskWeb.keys.length >= VeskWeb.keysHeld) {
        return;  // the program takes them at its next poll; a flood beyond that is dropped
      }
      VeskWeb.keys.push({key: key, code: code, flags: flags});
      window.dispatchEvent(new Event('vesk-key'));
      VeskWeb.wake();
    },

    keyUp: function(event) {
      if (event.code === 'AltLeft') VeskWeb.leftAlt = false;
      if (event.code === 'AltRight') VeskWeb.rightAlt = false;
      // Alt going up alone would move the focus to the browser's menu on some systems.
      if (!(event.ctrlKey || event.metaKey) || VeskWeb.isFunctionKey(event.key)) {
        event.preventDefault();
      }
    },

    toggleFullscreen: function() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function() {});
        return;
      }
      if (!VeskWeb.page.requestFullscreen) {
        return;
      }
      VeskWeb.page.requestFullscreen().then(function() {
        // Esc is a game key: in fullscreen the page takes it (holding it still leaves).
        if (navigator.keyboard && navigator.keyboard.lock) {
          navigator.keyboard.lock(['Escape']).catch(function() {});
        }
      }).catch(function() {});
    },

    startAudio: function() {
      if (VeskWeb.audio) {
        if (VeskWeb.audio.state === 'suspended') {
          VeskWeb.audio.resume().catch(function() {});
        }
        return;
      }
      var AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) {
        return;
      }
      try {
        VeskWeb.audio = new AudioContextType({latencyHint: 'interactive'});
        VeskWeb.audio.resume().catch(function() {});
      } catch (error) {
        VeskWeb.audio = null;
      }
    },

    // Ends the program's rest: at once when its time is up, else (an event) once the event
    // has been handled, in a task of its own.
    wake: function(timeUp) {
      if (!VeskWeb.wakeUp) {
        return;
      }
      if (timeUp === true) {
        VeskWeb.wakeNow();
        return;
      }
      VeskWeb.cancelTimer(VeskWeb.wakeTimer);
      VeskWeb.wakeTimer = null;
      if (!VeskWeb.wakePosted) {
        VeskWeb.wakePosted = true;
        VeskWeb.wakeChannel.port2.postMessage(0);
      }
    },

    wakeNow: function() {
      VeskWeb.wakePosted = false;
      var wakeUp = VeskWeb.wakeUp;
      if (!wakeUp) {
        return;
      }
      VeskWeb.wakeUp = null;
      VeskWeb.cancelTimer(VeskWeb.wakeTimer);
      VeskWeb.wakeTimer = null;
      callUserCallback(wakeUp);
    },

    // Calls `done` after `milliseconds`: by the page's own timers while it shows, by the worker's
    // while it is hidden. The handle is for cancelTimer.
    after: function(milliseconds, done) {
      if (document.hidden && VeskWeb.timerWorker !== false) {
        if (!VeskWeb.timerWorker) {
          try {
            var source = 'onmessage = function(event) {' +
                ' setTimeout(function() { postMessage(event.data.id); }, event.data.ms); };';
            VeskWeb.timerWorker = new Worker(URL.createObjectURL(
                new Blob([source], {type: 'text/javascript'})));
            VeskWeb.timerWorker.onmessage = function(event) {
              var timed = VeskWeb.workerTimers[event.data];
              delete VeskWeb.workerTimers[event.data];
              if (timed) timed();
            };
          } catch (error) {
            VeskWeb.timerWorker = false;
          }
        }
        if (VeskWeb.timerWorker) {
          var id = VeskWeb.nextWorkerTimer++;
          VeskWeb.workerTimers[id] = done;
          VeskWeb.timerWorker.postMessage({id: id, ms: milliseconds});
          return {worker: id};
        }
      }
      return {timeout: setTimeout(done, milliseconds)};
    },

    cancelTimer: function(timer) {
      if (!timer) {
        return;
      }
      if (timer.worker) {
        delete VeskWeb.workerTimers[timer.worker];
      } else {
        clearTimeout(timer.timeout);
      }
    },

    // Shown again: the ring's blinking stops. Hidden or shown, a rest under way is timed anew.
    visibilityChanged: function() {
      if (!document.hidden && VeskWeb.ringing) {
        VeskWeb.ringing = false;
        document.title = VeskWeb.state.title;
      }
      VeskWeb.wake();
    },

    // While a call is up, leaving or reloading the page asks first.
    askBeforeLeaving: function(event) {
      event.preventDefault();
      event.returnValue = '';
      return '';
    },

    // A call came to a hidden page: its tab's title blinks "RING - NAME" until it shows again,
    // and a notification says so where the player allowed it.
    ring: function() {
      VeskWeb.ringing = true;
      var program = VeskWeb.state.program || 'VESKLINK';
      var ringTitle = 'RING - ' + program;
      var blink = function() {
        if (!VeskWeb.ringing) {
          return;
        }
        document.title = document.title === ringTitle ? VeskWeb.state.title : ringTitle;
        VeskWeb.after(1000, blink);
      };
      blink();
      if (window.Notification && Notification.permission === 'granted') {
        try {
          var notice = new Notification(program, {body: 'The game has begun', tag: 'veskaron-call'});
          notice.onclick = function() {
            window.focus();
            notice.close();
          };
        } catch (error) {
          // A browser that notifies only through a service worker: the title still blinks.
        }
      }
    },

    imageOf: function(rgba, width, height) {
      var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      return new ImageData(new Uint8ClampedArray(bytes), width, height);
    },
  },

  vesk_web_set_up: function() { VeskWeb.setUp(); },

  vesk_web_rest__deps: ['$Asyncify', '$callUserCallback'],
  vesk_web_rest: function(milliseconds) {
    Asyncify.handleSleep(function(wakeUp) {
      VeskWeb.wakeUp = wakeUp;
      if (milliseconds <= 0) {
        VeskWeb.wake();  // only the browser's turn
        return;
      }
      VeskWeb.wakeTimer = VeskWeb.after(milliseconds, function() { VeskWeb.wake(true); });
    });
  },

  vesk_web_canvas_changed: function(width, height) {
    if ((window.devicePixelRatio || 1) !== VeskWeb.measuredRatio) {
      VeskWeb.measureNow();
    }
    HEAP32[width >> 2] = VeskWeb.canvasWidth;
    HEAP32[height >> 2] = VeskWeb.canvasHeight;
    var changed = VeskWeb.canvasChanged;
    VeskWeb.canvasChanged = false;
    return changed;
  },

  // Sharp bilinear: nearest neighbour up by a whole factor on a canvas of its own, then linear
  // filtering to the 4:3 target, on black. The black around it is painted only when the canvas
  // or the target changes: the picture covers the same target every time.
  vesk_web_present: function(rgba, width, height, x, y, targetWidth, targetHeight, factor) {
    var canvas = VeskWeb.canvas;
    var context = VeskWeb.context;
    var where = [canvas.width, canvas.height, x, y, targetWidth, targetHeight].join();
    if (canvas.width !== VeskWeb.canvasWidth || canvas.height !== VeskWeb.canvasHeight) {
      canvas.width = VeskWeb.canvasWidth;
      canvas.height = VeskWeb.canvasHeight;
      where = null;
    }
    if (where !== VeskWeb.paintedFor) {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      VeskWeb.paintedFor = [canvas.width, canvas.height, x, y, targetWidth, targetHeight].join();
    }
    var native = VeskWeb.native;
    if (native.width !== width || native.height !== height) {
      native.width = width;
      native.height = height;
    }
    VeskWeb.nativeContext.putImageData(VeskWeb.imageOf(rgba, width, height), 0, 0);
    var source = native;
    if (factor > 1) {
      var scaled = VeskWeb.scaled;
      if (scaled.width !== width * factor || scaled.height !== height * factor) {
        scaled.width = width * factor;
        scaled.height = height * factor;
      }
      VeskWeb.scaledContext.imageSmoothingEnabled = false;
      VeskWeb.scaledContext.drawImage(native, 0, 0, width * factor, height * factor);
      source = scaled;
    }
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low';
    context.drawImage(source, x, y, targetWidth, targetHeight);
  },

  vesk_web_set_title: function(title) {
    VeskWeb.state.title = UTF8ToString(title);
    if (!VeskWeb.ringing) {
      document.title = VeskWeb.state.title;
    }
  },

  vesk_web_note_call: function(inCall, answered) {
    VeskWeb.state.inCall = !!inCall;
    if (inCall) {
      window.addEventListener('beforeunload', VeskWeb.askBeforeLeaving);
      if (answered && document.hidden) {
        VeskWeb.ring();
      }
    } else {
      window.removeEventListener('beforeunload', VeskWeb.askBeforeLeaving);
    }
  },

  vesk_web_set_line: function(text) {
    var line = UTF8ToString(text);
    VeskWeb.state.line = line;
    if (VeskWeb.line) {
      VeskWeb.line.textContent = line;
      VeskWeb.line.hidden = line === '';
    }
  },

  vesk_web_offer_png: function(rgba, width, height, name) {
    var fileName = UTF8ToString(name);
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.getContext('2d').putImageData(VeskWeb.imageOf(rgba, width, height), 0, 0);
    canvas.toBlob(function(blob) {
      if (!blob) {
        return;
      }
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = fileName;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
    }, 'image/png');
  },

  vesk_web_take_screenshot_requests: function() {
    var requests = VeskWeb.screenshotRequests;
    VeskWeb.screenshotRequests = 0;
    return requests;
  },

  vesk_web_take_key: function(key, keySize, code, codeSize) {
    var event = VeskWeb.keys.shift();
    if (!event) {
      return -1;
    }
    stringToUTF8(event.key, key, keySize);
    stringToUTF8(event.code, code, codeSize);
    return event.flags;
  },

  vesk_web_audio_state: function() {
    var audio = VeskWeb.audio;
    if (!audio) {
      return 0;
    }
    return audio.state === 'running' ? 1 : 2;
  },

  vesk_web_audio_rate_hz: function() { return VeskWeb.audio ? VeskWeb.audio.sampleRate : 0; },

  vesk_web_audio_now_samples: function() {
    return VeskWeb.audio ? VeskWeb.audio.currentTime * VeskWeb.audio.sampleRate : 0;
  },

  vesk_web_audio_play: function(samples, count, start) {
    var audio = VeskWeb.audio;
    if (!audio) {
      return;
    }
    var buffer = audio.createBuffer(1, count, audio.sampleRate);
    buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.onended = function() {
      var index = VeskWeb.sources.indexOf(source);
      if (index >= 0) VeskWeb.sources.splice(index, 1);
    };
    VeskWeb.sources.push(source);
    source.start(start / audio.sampleRate);
    VeskWeb.state.soundSamples += count;
  },

  vesk_web_audio_cut_off: function() {
    var sources = VeskWeb.sources;
    VeskWeb.sources = [];
    sources.forEach(function(source) {
      try {
        source.stop();
      } catch (error) {
      }
    });
  },

  vesk_web_take_fixed_clock: function(hours, minutes, seconds) {
    var fixed = VeskWeb.fixedClock;
    if (!fixed) {
      return false;
    }
    VeskWeb.fixedClock = null;
    HEAP32[hours >> 2] = fixed[0];
    HEAP32[minutes >> 2] = fixed[1];
    HEAP32[seconds >> 2] = fixed[2];
    return true;
  },

  vesk_web_take_screen_request: function() {
    var requested = VeskWeb.screenRequested;
    VeskWeb.screenRequested = false;
    return requested;
  },

  vesk_web_deliver_screen: function(rgba, width, height) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.getContext('2d').putImageData(VeskWeb.imageOf(rgba, width, height), 0, 0);
    var url = canvas.toDataURL('image/png');
    var waiters = VeskWeb.screenWaiters;
    VeskWeb.screenWaiters = [];
    waiters.forEach(function(resolve) { resolve(url); });
  },

  vesk_web_note_program: function(name) { VeskWeb.state.program = UTF8ToString(name); },

  vesk_web_note_tone: function(frequency, duration) {
    if (VeskWeb.tones.length >= VeskWeb.tonesKept) {
      VeskWeb.tones.splice(0, VeskWeb.tones.length / 2);
    }
    VeskWeb.tones.push([frequency, duration]);
  },

  vesk_web_note_keys: function(keysTaken, emptyPolls, lastKey, lastKeySize) {
    VeskWeb.state.keysTaken = keysTaken;
    VeskWeb.state.emptyPolls = emptyPolls;
    if (lastKeySize >= 0) {
      VeskWeb.state.lastKey = Array.from(HEAPU8.subarray(lastKey, lastKey + lastKeySize));
    }
  },

  vesk_web_note_first_frame: function() {
    if (VeskWeb.state.firstFrameMs === null) {
      VeskWeb.state.firstFrameMs = performance.now();
    }
    var loading = document.getElementById('vesk-loading');
    if (loading) {
      loading.hidden = true;
    }
  },
};

autoAddDeps(LibraryVeskWeb, '$VeskWeb');
mergeInto(LibraryManager.library, LibraryVeskWeb);
