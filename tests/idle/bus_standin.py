#!/usr/bin/python3
"""Stand-ins on a private D-Bus bus for the desktop's lock signals.

  bus_standin.py screensaver NAME PATH TRIGGER  owns NAME and, when the file
      TRIGGER appears, sends NAME.ActiveChanged(true) from PATH
  bus_standin.py stranger NAME PATH TRIGGER     the same signal without
      owning NAME (a program that only pretends)
  bus_standin.py locked NAME PATH TRIGGER       owns NAME as a locker that is
      locked from the start (GetActive true) and, when TRIGGER appears,
      unlocks: GetActive false and NAME.ActiveChanged(false) from PATH
  bus_standin.py logind SESSION TRIGGER         owns org.freedesktop.login1 on
      the system bus, answers Manager.GetSession(SESSION), and sends that
      session's Lock when TRIGGER appears

Prints "ready" once it listens; the bus comes from the usual variables.
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
mode = sys.argv[1]
loop = GLib.MainLoop()


def when_file(path, action):
    def poll():
        if os.path.exists(path):
            os.unlink(path)
            action()
        return True

    GLib.timeout_add(50, poll)


if mode in ("screensaver", "stranger"):
    name, path, trigger = sys.argv[2:5]
    bus = dbus.SessionBus()
    if mode == "screensaver":
        owned = dbus.service.BusName(name, bus, do_not_queue=True)

    def send():
        message = dbus.lowlevel.SignalMessage(path, name, "ActiveChanged")
        message.append(dbus.Boolean(True))
        bus.send_message(message)

    when_file(trigger, send)
elif mode == "locked":
    name, path, trigger = sys.argv[2:5]
    bus = dbus.SessionBus()
    owned = dbus.service.BusName(name, bus, do_not_queue=True)

    class Locker(dbus.service.Object):
        active = True

        @dbus.service.method(name, out_signature="b")
        def GetActive(self):
            return self.active

        @dbus.service.signal(name, signature="b")
        def ActiveChanged(self, active):
            pass

    # kscreenlocker serves /org/freedesktop/ScreenSaver beside /ScreenSaver.
    paths = [path]
    if name == "org.freedesktop.ScreenSaver" and path != "/org/freedesktop/ScreenSaver":
        paths.append("/org/freedesktop/ScreenSaver")
    lockers = [Locker(bus, p) for p in paths]

    def unlock():
        for locker in lockers:
            locker.active = False
        lockers[0].ActiveChanged(False)

    when_file(trigger, unlock)
elif mode == "logind":
    session, trigger = sys.argv[2:4]
    bus = dbus.SystemBus()
    owned = dbus.service.BusName("org.freedesktop.login1", bus, do_not_queue=True)
    session_path = "/org/freedesktop/login1/session/" + session

    class Manager(dbus.service.Object):
        @dbus.service.method("org.freedesktop.login1.Manager", in_signature="s",
                             out_signature="o")
        def GetSession(self, asked):
            if asked != session:
                raise dbus.exceptions.DBusException(
                    "No such session", name="org.freedesktop.login1.NoSuchSession")
            return dbus.ObjectPath(session_path)

    class Session(dbus.service.Object):
        @dbus.service.signal("org.freedesktop.login1.Session")
        def Lock(self):
            pass

    manager = Manager(bus, "/org/freedesktop/login1")
    session_object = Session(bus, session_path)
    when_file(trigger, session_object.Lock)
else:
    sys.exit("unknown mode " + mode)

print("ready", flush=True)
loop.run()
