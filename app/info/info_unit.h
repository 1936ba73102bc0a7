// SPDX-License-Identifier: GPL-3.0-or-later
// The info dialog: title, version, the band-spread circuit, terms of use.
// It is created hidden, shown non-modally from the menu or at a first start,
// and only hidden when closed. `InfoGelesen` says whether it still has to
// come up by itself whenever the main window becomes active.
#pragma once

#include "app/toolkit/application.h"

namespace velkor {

extern bool InfoGelesen;

class TInfoForm : public gtk::Form {
public:
    TInfoForm();

    void OkButtonClick();

protected:
    void FormClose(gtk::CloseAction& action) override;
};

extern TInfoForm* InfoForm;

// The text of `Memo1`, line by line.
extern const char* const kInfoText[19];

void register_info_layout();

}  // namespace velkor
