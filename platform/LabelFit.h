#pragma once
// A static text control never cuts its text: where the text is wider than the template's label,
// the label grows to the right into its window's free space (up to the window's edge or the next
// control beside it), its position and height unchanged; where even that is too narrow, its
// letters close up. It never becomes narrower than the template made it.
class QLabel;

// Takes the label's present width as the template's and fits it from now on: at every text the
// program sets (FitLabelToText), at every size change of its window and at every font change.
void KeepLabelTextWhole(QLabel* label);
// After a new text: grows (or goes back towards the template's width) to show it whole.
void FitLabelToText(QLabel* label);
