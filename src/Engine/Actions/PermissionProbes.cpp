/*
 * Fills the permission hooks with closures over one desktop. They hold it by plain pointer, so it
 * must outlive the struct and its copies, whereas the gate and the preferences are shared and kept
 * alive by the closures.
 */
#include "Engine/Actions/PermissionProbes.h"

#include "Engine/Previews/ScreenRecordingPermission.h"
#include "Platform/Desktop.h"
#include "Settings/Preferences.h"

PermissionProbes PermissionProbes::forDesktop(Platform::Desktop& desktop,
                                              std::shared_ptr<Platform::Defaults> defaults,
                                              OperatingModePolicy::SharedGate mode) {
    Platform::Desktop* d = &desktop;
    if (!mode) mode = OperatingModePolicy::strictGate();
    PermissionProbes p;
    p.checkAccessibility = [d, mode] {
        if (mode->chosen() == OperatingMode::strict) return false;
        return d->accessibility().isProcessTrusted();
    };
    p.checkScreenRecording = [d] { return d->screenCapture().hasAccess(); };
    p.requestAccessibility = [d] { return d->openSettingsPane(Platform::SettingsPane::accessibility); };
    p.requestScreenRecording = [d, preferences = std::make_shared<Preferences>(std::move(defaults))] {
        bool opened = true;
        // The hook writes to a local by reference, so it must run before `request` returns. When
        // it is not called, the answer stays true.
        ScreenRecordingPermission::request(d->screenCapture(), *preferences, [d, &opened] {
            opened = d->openSettingsPane(Platform::SettingsPane::screenRecording);
        });
        return opened;
    };
    return p;
}
