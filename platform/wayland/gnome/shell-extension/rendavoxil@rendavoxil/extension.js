// The services GNOME Shell keeps to itself, offered to the Rendavoxil program over the session bus: the window
// list with positions and stacking, raising a window, the pointer position and lock keys, and system-wide
// accelerators. Each accelerator belongs to the bus peer that grabbed it: only that peer hears it, and it is
// released when the peer leaves the bus.
/* exported init */
'use strict';

const { Clutter, Gio, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;
const ExtensionUtils = imports.misc.extensionUtils;

const BUS_NAME = 'org.rendavoxil.Shell';
const OBJECT_PATH = '/org/rendavoxil/Shell';
const INTERFACE = `<node>
  <interface name="org.rendavoxil.Shell">
    <property name="Version" type="u" access="read"/>
    <method name="ListWindows"><arg type="s" direction="out" name="windows"/></method>
    <method name="Activate"><arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="done"/></method>
    <method name="GetPointer">
      <arg type="i" direction="out" name="x"/><arg type="i" direction="out" name="y"/>
      <arg type="u" direction="out" name="modifiers"/>
    </method>
    <method name="GetLocks">
      <arg type="b" direction="out" name="numLock"/><arg type="b" direction="out" name="capsLock"/>
    </method>
    <method name="GrabAccelerator">
      <arg type="s" direction="in" name="accelerator"/><arg type="u" direction="out" name="action"/>
    </method>
    <method name="UngrabAccelerator">
      <arg type="u" direction="in" name="action"/><arg type="b" direction="out" name="done"/>
    </method>
    <signal name="Accelerator"><arg type="u" name="action"/></signal>
  </interface>
</node>`;

function rectOf(rect) {
    return [rect.x, rect.y, rect.width, rect.height];
}

class ShellServices {
    constructor(version) {
        this._version = version;
        this._grabs = new Map(); // action -> owner's unique bus name
        this._watches = new Map(); // owner -> bus watch id
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
            null, null);
        this._acceleratorId = global.display.connect('accelerator-activated', (display, action) => {
            const owner = this._grabs.get(action);
            if (owner === undefined)
                return;
            Gio.DBus.session.emit_signal(owner, OBJECT_PATH, 'org.rendavoxil.Shell', 'Accelerator',
                new GLib.Variant('(u)', [action]));
        });
    }

    destroy() {
        global.display.disconnect(this._acceleratorId);
        for (const action of [...this._grabs.keys()])
            this._release(action);
        Gio.bus_unown_name(this._nameId);
        this._object.unexport();
    }

    get Version() {
        return this._version;
    }

    // The windows a user can raise (ordinary ones and dialogs) from the bottom of the stack to its top, with the
    // frame (what the user sees as the window) and the client area in stage coordinates.
    ListWindows() {
        const kinds = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG,
            Meta.WindowType.UTILITY];
        const windows = global.display.list_all_windows().filter(w => !w.is_override_redirect() &&
            kinds.includes(w.get_window_type()));
        const workspace = global.workspace_manager.get_active_workspace();
        return JSON.stringify(global.display.sort_windows_by_stacking(windows).map(w => {
            const frame = w.get_frame_rect();
            // A window that draws its own title bar and shadows (every Wayland one) is its frame; the client
            // area of one the shell decorates lies inside the decoration.
            const decorated = w.get_client_type() === Meta.WindowClientType.X11 && w.decorated;
            const client = decorated ? w.frame_rect_to_client_rect(frame) : frame;
            return {
                id: w.get_id(),
                title: w.get_title() || '',
                wmClass: w.get_wm_class() || '',
                pid: w.get_pid(),
                frame: rectOf(frame),
                client: rectOf(client),
                minimized: w.minimized,
                visible: w.located_on_workspace(workspace) && w.showing_on_its_workspace(),
                focused: w.has_focus(),
            };
        }));
    }

    Activate(id) {
        const window = global.display.list_all_windows().find(w => w.get_id() === id);
        if (!window)
            return false;
        if (window.minimized)
            window.unminimize();
        Main.activateWindow(window, global.get_current_time());
        return true;
    }

    GetPointer() {
        const [x, y, modifiers] = global.get_pointer();
        return [x, y, modifiers];
    }

    GetLocks() {
        const keymap = Clutter.get_default_backend().get_default_seat().get_keymap();
        return [keymap.get_num_lock_state(), keymap.get_caps_lock_state()];
    }

    GrabAcceleratorAsync([accelerator], invocation) {
        const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
        if (action !== Meta.KeyBindingAction.NONE) {
            const owner = invocation.get_sender();
            this._grabs.set(action, owner);
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
            this._watch(owner);
        }
        invocation.return_value(new GLib.Variant('(u)', [action]));
    }

    UngrabAcceleratorAsync([action], invocation) {
        const owned = this._grabs.get(action) === invocation.get_sender();
        if (owned)
            this._release(action);
        invocation.return_value(new GLib.Variant('(b)', [owned]));
    }

    _release(action) {
        const owner = this._grabs.get(action);
        this._grabs.delete(action);
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.NONE);
        global.display.ungrab_accelerator(action);
        if (![...this._grabs.values()].includes(owner) && this._watches.has(owner)) {
            Gio.bus_unwatch_name(this._watches.get(owner));
            this._watches.delete(owner);
        }
    }

    // A peer's grabs end with its connection (a program that crashed must not keep the keys).
    _watch(owner) {
        if (this._watches.has(owner))
            return;
        this._watches.set(owner, Gio.bus_watch_name_on_connection(Gio.DBus.session, owner,
            Gio.BusNameWatcherFlags.NONE, null, () => {
                for (const [action, holder] of [...this._grabs])
                    if (holder === owner)
                        this._release(action);
            }));
    }
}

class Extension {
    enable() {
        this._services = new ShellServices(ExtensionUtils.getCurrentExtension().metadata.version);
    }

    disable() {
        this._services.destroy();
        this._services = null;
    }
}

function init() {
    return new Extension();
}
