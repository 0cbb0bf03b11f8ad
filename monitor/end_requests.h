#pragma once

#include <QObject>
#include <filesystem>

class QTimer;

namespace telmaris::monitor {

/// The requests to end Monitor that come from outside it: Config's (a hidden Monitor has no
/// "Завершить" of its own) and the system's signals. Looked for four times a second; a request
/// Config left for a Monitor before this one is dropped.
class end_requests final : public QObject {
    Q_OBJECT

public:
    explicit end_requests(std::filesystem::path folder, QObject* parent = nullptr);

Q_SIGNALS:
    /// The program is to end as "Завершить" ends it.
    void end_asked();

private:
    void look();

    std::filesystem::path folder_;
    QTimer* timer_;
};

} // namespace telmaris::monitor
