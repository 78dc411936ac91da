#pragma once
// A parent widget standing in for the dialog: it records the keys that reach it.
#include <QKeyEvent>
#include <QWidget>

#include <vector>

class KeyRecorder : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        keys.push_back(event->key());
        event->accept();
    }
};
