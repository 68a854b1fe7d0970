#!/usr/bin/python3
"""Reads and drives one application over the accessibility bus (AT-SPI),
as a screen reader does: the end-to-end tests run it with the desktop's
session bus and read its one JSON answer on standard output.

  atspi_tree.py --pid PID [--wait SECONDS] dump
  atspi_tree.py --pid PID [--wait SECONDS] [--listen SECONDS] do ACTION STEP...
  atspi_tree.py --pid PID [--wait SECONDS] [--listen SECONDS] set-value NUMBER STEP...
  atspi_tree.py --pid PID [--wait SECONDS] text STEP...

With --listen, what the application announces in the seconds after the
action (checked states, values, names and descriptions that change) comes
back as "events", each with its type, the source's role and name and its
data, as a screen reader hears them.

A STEP is ROLE:NAME ("push button:Play", "frame|dialog:Tobri" for either
role); each step is looked for below the object the step before it found. Among several matches the ones the screen
shows are taken; more than one left is an error, so that a test never acts
on a control it did not mean.

Exit codes: 0 done, 2 wrong arguments, 3 the application or an object was
not found within the wait, 4 a step matched several objects, 5 the object
refused (no such action, no value, no text).

It runs under Debian's own /usr/bin/python3: pyatspi comes from a Debian
package and is not there for another Python on the PATH.
"""

import argparse
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

# A D-Bus call to a hung application gives up after this, so the caller's
# own time limit is never the first to notice.
CALL_TIMEOUT_MS = 4000
# Longer texts are cut: a dump is for finding and naming objects.
TEXT_LIMIT = 1000
POLL_SECONDS = 0.1
# What a screen reader says when it changes.
ANNOUNCEMENTS = (
    "object:state-changed:checked",
    "object:property-change:accessible-value",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
)


class Failure(Exception):
    def __init__(self, code, message, **extra):
        super().__init__(message)
        self.code = code
        self.extra = extra


def states_of(obj):
    return sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())


def actions_of(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def value_of(obj):
    try:
        value = obj.queryValue()
    except NotImplementedError:
        return None
    return {"current": value.currentValue, "min": value.minimumValue, "max": value.maximumValue}


def text_of(obj):
    try:
        text = obj.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, min(text.characterCount, TEXT_LIMIT))


def describe(obj, depth):
    node = {
        "depth": depth,
        "role": obj.getRoleName(),
        "name": obj.name or "",
        "description": obj.description or "",
        "states": states_of(obj),
        "actions": actions_of(obj),
    }
    value = value_of(obj)
    if value is not None:
        node["value"] = value
    text = text_of(obj)
    if text is not None:
        node["text"] = text
    return node


def walk(obj, depth=0):
    """Every object below `obj` (itself first), depth first, with its depth."""
    yield obj, depth
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                # Each question goes to the application: the states a test
                # polls for must be the current ones, not a cached copy.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        except GLib.Error:
            continue  # an application that went away meanwhile
    raise Failure(3, "no application with pid %d on the accessibility bus" % pid)


def parse_step(text):
    roles, sep, name = text.partition(":")
    if not sep or not roles:
        raise Failure(2, "a step is ROLE:NAME, not %r" % text)
    return roles.split("|"), name


def find(app, steps):
    obj = app
    for roles, name in steps:
        matches = [o for o, depth in walk(obj) if depth > 0 and o.getRoleName() in roles and (o.name or "") == name]
        shown = [o for o in matches if o.getState().contains(pyatspi.STATE_SHOWING)]
        picked = shown or matches
        if not picked:
            raise Failure(3, "no %s named %r" % ("|".join(roles), name))
        if len(picked) > 1:
            raise Failure(4, "%d objects are %s named %r" % (len(picked), "|".join(roles), name),
                          matches=[describe(o, 0) for o in picked])
        obj = picked[0]
    return obj


def do_action(obj, action_name):
    actions = actions_of(obj)
    if action_name not in actions:
        raise Failure(5, "no action %r" % action_name, actions=actions)
    if not obj.queryAction().doAction(actions.index(action_name)):
        raise Failure(5, "the action %r was refused" % action_name)
    return {"done": action_name}


def set_value(obj, number):
    try:
        value = obj.queryValue()
    except NotImplementedError:
        raise Failure(5, "the object has no value")
    value.currentValue = number
    return {"value": value_of(obj)}


def read_text(obj):
    text = text_of(obj)
    if text is None:
        raise Failure(5, "the object has no text")
    return {"text": text, "states": states_of(obj)}


class Listener:
    """Keeps the announcements of one application from now on."""

    def __init__(self, pid):
        self.pid = pid
        self.events = []
        for kind in ANNOUNCEMENTS:
            pyatspi.Registry.registerEventListener(self.heard, kind)

    def heard(self, event):
        try:
            if event.source.get_process_id() != self.pid:
                return
            data = event.any_data
            self.events.append({
                "type": event.type,
                "role": event.source.getRoleName(),
                "name": event.source.name or "",
                "detail1": event.detail1,
                "data": data if isinstance(data, (str, int, float)) else "",
            })
        except GLib.Error:
            pass  # the source went away meanwhile

    def collect(self, seconds):
        loop = GLib.MainLoop()
        GLib.timeout_add(int(seconds * 1000), loop.quit)
        loop.run()
        return self.events


def run(args):
    app = find_application(args.pid)
    if args.command == "dump":
        return {"nodes": [describe(o, depth) for o, depth in walk(app)]}
    steps = [parse_step(s) for s in args.steps]
    obj = find(app, steps)
    if args.command == "text":
        return read_text(obj)
    listener = Listener(args.pid) if args.listen > 0 else None
    if args.command == "do":
        answer = do_action(obj, args.argument)
    else:
        answer = set_value(obj, float(args.argument))
    if listener:
        answer["events"] = listener.collect(args.listen)
    return answer


def run_within(args):
    """Runs the command, again while the application or the object is not
    there yet, until the wait is over."""
    deadline = time.monotonic() + args.wait
    while True:
        try:
            return run(args)
        except Failure as failure:
            if failure.code != 3 or time.monotonic() >= deadline:
                raise
        except GLib.Error:
            # The object went away during the walk (a window closed).
            if time.monotonic() >= deadline:
                raise
        time.sleep(POLL_SECONDS)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Reads and drives an application over AT-SPI.")
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--wait", type=float, default=0)
    parser.add_argument("--listen", type=float, default=0)
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("dump")
    for command, argument in (("do", "action"), ("set-value", "number")):
        p = sub.add_parser(command)
        p.add_argument("argument", metavar=argument)
        p.add_argument("steps", nargs="+")
    p = sub.add_parser("text")
    p.add_argument("steps", nargs="+")
    args = parser.parse_args(argv)
    if args.command == "set-value":
        try:
            float(args.argument)
        except ValueError:
            parser.error("not a number: %r" % args.argument)
    return args


def main(argv):
    args = parse_arguments(argv)
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    try:
        answer = run_within(args)
    except Failure as failure:
        answer = dict(failure.extra, error=str(failure))
        print(json.dumps(answer, ensure_ascii=False))
        return failure.code
    except GLib.Error as error:
        print(json.dumps({"error": error.message}, ensure_ascii=False))
        return 3
    print(json.dumps(answer, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
