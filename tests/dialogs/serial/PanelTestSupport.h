#pragma once
// What the panel tests share: the profile written as the owner would have left it, a recorder of
// notices and message boxes, and pictures of the panels.
#include <gtest/gtest.h>

#include <QSettings>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppProfile.h"
#include "platform/mfc/MessageBox.h"
#include "serial/core/LinkNotice.h"

namespace panel_test {

// Empties section "Config", then writes the given keys.
inline void WriteProfile(const std::vector<std::pair<const char*, QString>>& values) {
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    profile->remove("Config");
    for (const auto& [key, value] : values)
        profile->setValue(QString("Config/") + key, value);
    profile->sync();
}

class Owner {
public:
    Owner() {
        QObject::connect(&target, &LinkNoticeTarget::OnReceive,
                         [this](quintptr code, qintptr) { notices.push_back(code); });
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
    }
    ~Owner() { ruviri::SetMessageBoxHandler(nullptr); }
    int Count(quintptr code) const {
        return static_cast<int>(std::count(notices.begin(), notices.end(), code));
    }

    LinkNoticeTarget target;
    std::vector<quintptr> notices;
    std::vector<std::string> boxes;
};

inline std::string SaveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder(RUVIRI_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    widget.grab().save(QString::fromStdString(path.string()), "PNG");
    return path.string();
}

}  // namespace panel_test
