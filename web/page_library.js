// The page's own side (web/page_main.cpp declares each call): beside the picture, the number
// to pass on while VESKLINK waits for a call, with Copy (the number), Share (the page's join
// link, through the Web Share API where there is one, else copied) and a button that lets the
// page say by a notification that a game has begun; and why a call failed, large, until the
// next key (the page's `vesk-key` event, which every key of the player's raises).
//
// The page holds, by these ids: `vesk-number` (the panel) with `vesk-number-digits`,
// `vesk-copy`, `vesk-share`, `vesk-alert` and `vesk-number-note`; `vesk-reason` with
// `vesk-reason-text`.
var LibraryVeskPage = {
  $VeskPage: {
    number: '',
    setUp: function() {
      if (VeskPage.ready) {
        return;
      }
      VeskPage.ready = true;
      var on = function(id, handler) {
        var element = document.getElementById(id);
        if (element) {
          element.addEventListener('click', function(event) {
            event.preventDefault();
            handler();
          });
        }
      };
      on('vesk-copy', function() {
        VeskPage.copy(VeskPage.number, 'Number copied');
      });
      on('vesk-share', VeskPage.share);
      on('vesk-alert', function() {
        if (!window.Notification) {
          return;
        }
        Notification.requestPermission().then(VeskPage.showAlertButton, VeskPage.showAlertButton);
      });
      window.addEventListener('vesk-key', function() { VeskPage.showReason(''); });
    },

    // The page's address with the join link's fragment: "https://host/veskaron/#call=48291357".
    joinLink: function() {
      return location.href.replace(/#.*$/, '') + '#call=' + VeskPage.number;
    },

    note: function(text) {
      var note = document.getElementById('vesk-number-note');
      if (note) {
        note.textContent = text;
      }
    },

    // Copies through the clipboard where the page may (https, or loopback), else through a
    // selected text, as older browsers and plain-http pages allow.
    copy: function(text, done) {
      var fallback = function() {
        var field = document.createElement('textarea');
        field.value = text;
        field.setAttribute('readonly', '');
        field.style.position = 'fixed';
        field.style.opacity = '0';
        document.body.appendChild(field);
        field.select();
        var copied = false;
        try {
          copied = document.execCommand('copy');
        } catch (error) {
        }
        field.remove();
        VeskPage.note(copied ? done : text);
      };
      if (navigator.clipboard && window.isSecureContext) {
        navigator.clipboard.writeText(text).then(function() { VeskPage.note(done); }, fallback);
      } else {
        fallback();
      }
    },

    share: function() {
      var link = VeskPage.joinLink();
      if (navigator.share) {
        navigator.share({title: 'VESKARON', text: 'Play VESKARON with me', url: link})
            .catch(function(error) {
              if (!error || error.name !== 'AbortError') {
                VeskPage.copy(link, 'Link copied');
              }
            });
        return;
      }
      VeskPage.copy(link, 'Link copied');
    },

    showAlertButton: function() {
      var button = document.getElementById('vesk-alert');
      if (button) {
        button.hidden = !(window.Notification && Notification.permission === 'default');
      }
    },

    showReason: function(text) {
      var panel = document.getElementById('vesk-reason');
      var words = document.getElementById('vesk-reason-text');
      if (!panel || !words) {
        return;
      }
      words.textContent = text;
      panel.hidden = text === '';
    },
  },

  vesk_page_show_number: function(digits) {
    VeskPage.setUp();
    var number = UTF8ToString(digits);
    var panel = document.getElementById('vesk-number');
    if (!panel || number === VeskPage.number) {
      return;
    }
    VeskPage.number = number;
    panel.hidden = number === '';
    document.getElementById('vesk-number-digits').textContent =
        number.replace(/(\d{4})(?=\d)/g, '$1 ');
    VeskPage.note('');
    VeskPage.showAlertButton();
  },

  vesk_page_show_reason: function(reason) {
    VeskPage.setUp();
    VeskPage.showReason(UTF8ToString(reason));
  },

  vesk_page_join_link: function(text, size) {
    VeskPage.setUp();
    var found = /^#call=(.*)$/.exec(location.hash);
    if (!found) {
      return 0;
    }
    var number = found[1];
    try {
      number = decodeURIComponent(number);
    } catch (error) {
    }
    stringToUTF8(number, text, size);
    return 1;
  },
};

autoAddDeps(LibraryVeskPage, '$VeskPage');
mergeInto(LibraryManager.library, LibraryVeskPage);
