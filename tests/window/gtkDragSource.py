# A GTK 3 drag source, as file managers and editors are: a window "gtk drag
# source" at 600, 500 on the screen, with one button, from which a
# drag offers a file (uri FILE_URI) or text (text TEXT; slow TEXT gives it only
# after 8 s, all that time answering nothing). GTK grabs the pointer for the
# drag, so the target sees the pointer enter only just before the drop.
# Prints "asked" when the target asks for slow text, "done" once GTK says the
# drag ended.
# Usage: /usr/bin/python3 gtkDragSource.py uri|text|slow VALUE
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

kind, value = sys.argv[1], sys.argv[2]
win = Gtk.Window(title="gtk drag source")
win.move(600, 500)
win.set_default_size(120, 60)
button = Gtk.Button(label="drag me")
targets = Gtk.TargetList.new([])
if kind == "uri":
    targets.add_uri_targets(0)
else:
    targets.add_text_targets(0)
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
button.drag_source_set_target_list(targets)


def give(widget, context, data, info, when):
    if kind == "uri":
        data.set_uris([value])
    else:
        if kind == "slow":
            print("asked", flush=True)
            time.sleep(8)
        data.set_text(value, -1)


def ended(widget, context):
    print("done", flush=True)


button.connect("drag-data-get", give)
button.connect("drag-end", ended)
win.add(button)
win.connect("destroy", Gtk.main_quit)
win.show_all()
Gtk.main()
