#!/usr/bin/python3
"""A keyboard for a Wayland compositor without one: a client of the
virtual-keyboard protocol (zwp_virtual_keyboard_v1), spoken over the socket
directly. Like a real keyboard's driver it sends each key and the modifier
state that follows it, the lock modifiers included, so the focused program
gets the key events a desk keyboard would give it.

    wayland_keyboard.py   reads lines of keys from its input (caps and
                          num toggle their lock; x and a are letters),
                          sends each line's keys and answers "sent"
"""
import ctypes
import os
import socket
import struct
import sys
import tempfile

# evdev key codes
KEYS = {'caps': 58, 'num': 69, 'x': 45, 'a': 30}


def us_keymap():
    """The us keymap as text, and the masks of Caps Lock's and Num Lock's
    modifiers in it, from libxkbcommon."""
    xkb = ctypes.CDLL('libxkbcommon.so.0')
    xkb.xkb_context_new.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    xkb.xkb_keymap_get_as_string.restype = ctypes.c_void_p
    xkb.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xkb.xkb_keymap_mod_get_index.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    context = xkb.xkb_context_new(0)

    class Names(ctypes.Structure):
        _fields_ = [(f, ctypes.c_char_p) for f in ('rules', 'model', 'layout', 'variant', 'options')]

    names = Names(b'evdev', b'pc105', b'us', b'', b'')
    keymap = xkb.xkb_keymap_new_from_names(context, ctypes.byref(names), 0)
    if not keymap:
        sys.exit('no us keymap from libxkbcommon')
    text = ctypes.string_at(xkb.xkb_keymap_get_as_string(keymap, 1))
    return text, 1 << xkb.xkb_keymap_mod_get_index(keymap, b'Lock'), \
        1 << xkb.xkb_keymap_mod_get_index(keymap, b'Mod2')


class Connection:
    def __init__(self):
        path = os.environ['WAYLAND_DISPLAY']
        if not path.startswith('/'):
            path = os.path.join(os.environ['XDG_RUNTIME_DIR'], path)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b''

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b'', fds=()):
        header = struct.pack('<II', obj, (8 + len(payload)) << 16 | opcode)
        if fds:
            socket.send_fds(self.sock, [header + payload], list(fds))
        else:
            self.sock.sendall(header + payload)

    def roundtrip(self):
        """Sends wl_display.sync and returns the events until its done."""
        callback = self.new_id()
        self.send(1, 0, struct.pack('<I', callback))
        events = []
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack('<II', self.buffer[:8])
                size = word >> 16
                if len(self.buffer) < size:
                    break
                events.append((obj, word & 0xffff, self.buffer[8:size]))
                self.buffer = self.buffer[size:]
                if obj == 1 and word & 0xffff == 0:  # wl_display.error
                    sys.exit('compositor error: %r' % events[-1][2])
                if obj == callback:
                    return events
            data = self.sock.recv(65536)
            if not data:
                sys.exit('the compositor closed the connection')
            self.buffer += data


def string(text):
    raw = text.encode() + b'\0'
    return struct.pack('<I', len(raw)) + raw + b'\0' * (-len(raw) % 4)


def main():
    keymap, lock_mask, num_mask = us_keymap()
    wl = Connection()
    registry = wl.new_id()
    wl.send(1, 1, struct.pack('<I', registry))
    globals_ = {}
    for obj, opcode, args in wl.roundtrip():
        if obj == registry and opcode == 0:
            name, length = struct.unpack('<II', args[:8])
            interface = args[8:8 + length - 1].decode()
            version = struct.unpack('<I', args[8 + length + (-length % 4):][:4])[0]
            globals_[interface] = (name, version)
    for needed in ('wl_seat', 'zwp_virtual_keyboard_manager_v1'):
        if needed not in globals_:
            sys.exit('the compositor offers no ' + needed)

    def bind(interface, version):
        obj = wl.new_id()
        wl.send(registry, 0, struct.pack('<I', globals_[interface][0]) + string(interface) +
                struct.pack('<II', version, obj))
        return obj

    seat = bind('wl_seat', 1)
    manager = bind('zwp_virtual_keyboard_manager_v1', 1)
    keyboard = wl.new_id()
    wl.send(manager, 0, struct.pack('<II', seat, keyboard))
    with tempfile.TemporaryFile() as f:
        f.write(keymap + b'\0')
        f.flush()
        wl.send(keyboard, 0, struct.pack('<II', 1, len(keymap) + 1), fds=[f.fileno()])
        wl.roundtrip()
    locked = 0
    time = 1
    for line in sys.stdin:
        for key in line.split():
            # press, the state after it (a lock key toggles its lock), release
            wl.send(keyboard, 1, struct.pack('<III', time, KEYS[key], 1))
            locked ^= {'caps': lock_mask, 'num': num_mask}.get(key, 0)
            wl.send(keyboard, 2, struct.pack('<IIII', 0, 0, locked, 0))
            wl.send(keyboard, 1, struct.pack('<III', time + 1, KEYS[key], 0))
            time += 2
        wl.roundtrip()
        print('sent', flush=True)
    wl.send(keyboard, 3)  # destroy
    wl.roundtrip()


if __name__ == '__main__':
    main()
