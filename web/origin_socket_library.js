// The page's WebSockets to its own service (web/origin_socket.cpp declares each call), at the
// page's own address: a page served under a sub-path (https://host/veskaron/) opens
// wss://host/veskaron/, which the host's proxy leads to the service. Each socket queues what
// happens on it (opened, a text or binary message, closed) until the program takes it at its
// next service of the line; nothing here calls into the program, but each event ends the
// program's rest at once (Module.veskWake, where the page's platform gives one), so that the
// news is taken however the browser slows a hidden page's timers down.
var LibraryVeskSockets = {
  $VeskSockets: {
    sockets: {},
    nextNumber: 1,
    encoder: null,

    // The folder of the page's address, as ws:// on an http page, wss:// on an https one:
    // http://host:6401/ gives ws://host:6401/, https://host/veskaron/index.html gives
    // wss://host/veskaron/.
    originUrl: function() {
      var url = new URL('.', location.href);
      url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
      url.search = '';
      url.hash = '';
      return url.href;
    },

    queue: function(entry, kind, bytes) {
      if (entry.closed) {
        return;
      }
      entry.events.push({kind: kind, bytes: bytes});
      if (kind === 3) {
        entry.closed = true;
      }
      if (Module['veskWake']) {
        Module['veskWake']();
      }
    },
  },

  vesk_socket_open: function() {
    if (typeof WebSocket === 'undefined' || !location.host ||
        (location.protocol !== 'http:' && location.protocol !== 'https:')) {
      return 0;
    }
    var socket;
    try {
      socket = new WebSocket(VeskSockets.originUrl());
    } catch (error) {
      return 0;
    }
    socket.binaryType = 'arraybuffer';
    var entry = {socket: socket, events: [], closed: false};
    var none = new Uint8Array(0);
    if (!VeskSockets.encoder) {
      VeskSockets.encoder = new TextEncoder();
    }
    socket.onopen = function() { VeskSockets.queue(entry, 0, none); };
    socket.onmessage = function(event) {
      if (typeof event.data === 'string') {
        VeskSockets.queue(entry, 1, VeskSockets.encoder.encode(event.data));
      } else {
        VeskSockets.queue(entry, 2, new Uint8Array(event.data));
      }
    };
    // An error is always followed by the close; either one ends the socket.
    socket.onerror = function() { VeskSockets.queue(entry, 3, none); };
    socket.onclose = function() { VeskSockets.queue(entry, 3, none); };
    var number = VeskSockets.nextNumber++;
    VeskSockets.sockets[number] = entry;
    return number;
  },

  vesk_socket_peek: function(number, size) {
    var entry = VeskSockets.sockets[number];
    if (!entry || entry.events.length === 0) {
      return -1;
    }
    var event = entry.events[0];
    HEAP32[size >> 2] = event.bytes.length;
    return event.kind;
  },

  vesk_socket_take: function(number, bytes) {
    var entry = VeskSockets.sockets[number];
    if (!entry || entry.events.length === 0) {
      return;
    }
    var event = entry.events.shift();
    HEAPU8.set(event.bytes, bytes);
  },

  vesk_socket_send: function(number, bytes, size) {
    var entry = VeskSockets.sockets[number];
    if (!entry || entry.closed || entry.socket.readyState !== WebSocket.OPEN) {
      return 0;
    }
    try {
      entry.socket.send(HEAPU8.slice(bytes, bytes + size));
    } catch (error) {
      return 0;
    }
    return 1;
  },

  vesk_socket_buffered: function(number) {
    var entry = VeskSockets.sockets[number];
    return entry ? entry.socket.bufferedAmount : 0;
  },

  vesk_socket_close: function(number) {
    var entry = VeskSockets.sockets[number];
    if (!entry) {
      return;
    }
    delete VeskSockets.sockets[number];
    entry.socket.onopen = entry.socket.onmessage = entry.socket.onerror = null;
    entry.socket.onclose = null;
    try {
      entry.socket.close(1000);
    } catch (error) {
    }
  },
};

autoAddDeps(LibraryVeskSockets, '$VeskSockets');
mergeInto(LibraryManager.library, LibraryVeskSockets);
