#pragma once
// Where the user goes after a save failed on what an editor holds: once the failure has been
// told, that editor has the focus with its text selected, so that typing replaces it.
class QLineEdit;

namespace kelpo {

// Called by an editor whose text its field refused; acts after the current event (the error
// box it raises), so that the failed post is never re-entered. User-interface thread only.
void FocusRefusedText(QLineEdit* editor);

}  // namespace kelpo
