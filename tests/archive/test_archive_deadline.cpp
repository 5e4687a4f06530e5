// PostgreSQL servers that stop answering: every exchange has its deadline.
// The test's server is reached through a relay on a Unix socket of the
// test's own, which can stop passing bytes on: a server whose host still
// holds the connection but that answers nothing (as one stopped with
// SIGSTOP), without stopping the cluster the other tests share.
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "archive_fixture.h"

namespace {

int unixSocket(const std::string& path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const auto* a = reinterpret_cast<const sockaddr*>(&address);
    const bool ok =
        listening ? ::bind(fd, a, sizeof address) == 0 && ::listen(fd, 8) == 0 : ::connect(fd, a, sizeof address) == 0;
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class Relay {
public:
    Relay(std::string server, std::string listenAt) : server_(std::move(server))
    {
        listening_ = unixSocket(listenAt, true);
        thread_ = std::thread([this] { run(); });
    }
    ~Relay()
    {
        quit_ = true;
        thread_.join();
        for (const int fd : fds_)
            ::close(fd);
        if (listening_ >= 0)
            ::close(listening_);
    }
    bool ok() const { return listening_ >= 0; }
    // From now on nothing passes, either way; the connections stay open.
    void freeze() { frozen_ = true; }

private:
    void run()
    {
        while (!quit_) {
            std::vector<pollfd> watched{{listening_, POLLIN, 0}};
            if (!frozen_)
                for (const int fd : fds_)
                    watched.push_back({fd, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), 20) <= 0)
                continue;
            if (watched[0].revents & POLLIN)
                accept();
            for (std::size_t k = 1; k < watched.size(); ++k)
                if (watched[k].revents & (POLLIN | POLLHUP))
                    pass(k - 1);
        }
    }
    void accept()
    {
        const int client = ::accept(listening_, nullptr, nullptr);
        const int server = unixSocket(server_, false);
        fds_.push_back(client);
        fds_.push_back(server);
    }
    // Connections come in pairs: client, server.
    void pass(std::size_t k)
    {
        char buffer[65536];
        const ssize_t n = ::read(fds_[k], buffer, sizeof buffer);
        if (n > 0)
            (void)!::write(fds_[k ^ 1], buffer, static_cast<std::size_t>(n));
        else
            ::shutdown(fds_[k ^ 1], SHUT_WR);
    }

    std::string server_;
    int listening_ = -1;
    std::vector<int> fds_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> frozen_{false};
};

} // namespace

// A server that stops answering in the middle of a job: the job ends at the
// deadline with the database and the reason, and the transaction is not
// kept; a lock held by another program ends it at the deadline too.
TEST(ArchiveDeadline, AServerThatStopsAnsweringEndsTheJobAtItsDeadline)
{
    if (PgDatabase::unwanted())
        GTEST_SKIP() << "TALVERION_TEST_PG=off: PostgreSQL is not wanted on this run";
    PgDatabase pg;
    ASSERT_EQ(pg.failure(), "");
    const std::string port = qEnvironmentVariable("PGPORT", "5432").toStdString();
    const std::string socketName = "/.s.PGSQL." + port;
    QTemporaryDir dir;
    Relay relay(qEnvironmentVariable("PGHOST").toStdString() + socketName, dir.path().toStdString() + socketName);
    ASSERT_TRUE(relay.ok());
    archive::Database db = pg.database();
    db.host = dir.path().toStdString();
    db.port = std::stoi(port);
    archive::Options quick;
    quick.deadlineSeconds = 2;

    {
        auto a = archive::Archive::open(pg.database(), quick);
        ASSERT_TRUE(a.ok()) << a.error().message();
        ASSERT_TRUE(a.value().add(download("TLV001", stretch(0, 10))).ok());
        RawSql other(pg.database());
        other.run("BEGIN");
        other.run("LOCK TABLE download IN ACCESS EXCLUSIVE MODE");
        auto locked = a.value().add(download("TLV001", stretch(6000, 10)));
        ASSERT_FALSE(locked.ok());
        EXPECT_EQ(locked.error().failure, archive::Failure::Locked) << locked.error().message();
        other.run("ROLLBACK");
    }

    auto a = archive::Archive::open(db, quick);
    ASSERT_TRUE(a.ok()) << a.error().message();
    relay.freeze();
    auto stopped = a.value().add(download("TLV001", stretch(3000, 10)));
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().failure, archive::Failure::Unreachable);
    EXPECT_EQ(stopped.error().message(),
              "Archive " + db.displayName() + ": cannot be reached (the server did not answer within 2 s)");
    RawSql look(pg.database());
    EXPECT_EQ(look.one("SELECT COUNT(*) FROM reading").toInt(), 10);
}
