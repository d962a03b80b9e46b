#pragma once

#include <QObject>

namespace notavo {

// Keeps one copy of the notes program per desktop session.
class ISingleInstance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ISingleInstance() override = default;

    // Makes this process the running copy and returns true; when another copy already runs,
    // asks it to come to the front and returns false. Two copies started at the same moment
    // never both get true.
    virtual bool claim() = 0;

Q_SIGNALS:
    // Another start of the program asked the running copy to show itself.
    void activateRequested();
};

} // namespace notavo
