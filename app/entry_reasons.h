#pragma once

// Why an entry was not applied, or why its download could not be read, in the player's
// language; names and the transfer's own words keep their bytes.

#include "app/player_error.h"
#include "ui/text/messages.h"
#include "update/entry_reason.h"

namespace orvane::app {

// `reason` in the language of `langCode`, without a full stop.
text::LocalText ReasonText(const update::EntryReason& reason, char langCode);

// The line of the closing box for the entry of `localName` not applied for `reason`.
text::LocalText NotAppliedLine(const std::string& localName, const update::EntryReason& reason,
                               char langCode);

// A data fault that ended the run, as the box shows it.
PlayerError ReasonFailure(const update::ReasonError& error, char langCode);

}  // namespace orvane::app
