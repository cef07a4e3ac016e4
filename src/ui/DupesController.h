#pragma once

#include "ui/WindowController.h"

namespace tidybook {

// The "DuplicatesWindow" window (a plain placeholder until its layout is built).
class DupesController final : public WindowController
{
    Q_OBJECT

public:
    explicit DupesController(QObject *parent = nullptr);

    // Finds the pair to show, fills the window and shows it.
    void showFirstActiveDupe();

protected:
    std::unique_ptr<QWidget> loadWindow() override;
};

extern DupesController *dupesController;

} // namespace tidybook
