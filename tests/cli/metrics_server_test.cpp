#include "cli/outputs/metrics_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/outputs/http_connections.h"
#include "cli/outputs/http_head.h"
#include "cli/outputs/metrics_route.h"

namespace qv::cli {
namespace {

using namespace std::chrono_literals;

// A client socket on this machine whose reads give up after 10 s, so that a server that
// never answers fails the test instead of hanging it.
class Client {
 public:
  explicit Client(uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    timeval limit{10, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Client() { close(socket_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void Send(std::string_view text) {
    ASSERT_EQ(send(socket_, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
  }
  // What the socket takes now, without waiting: a client that never reads may find the
  // server no longer reading either.
  void SendWithoutWaiting(std::string_view text) {
    send(socket_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  // Waits until something has come, leaving it unread.
  void WaitForAnswer() {
    char byte;
    recv(socket_, &byte, 1, MSG_PEEK);
  }
  void ShutSendingSide() { shutdown(socket_, SHUT_WR); }
  // Everything until the server closes the connection (or the read limit passes).
  std::string ReadUntilClosed() {
    std::string all;
    char buffer[8192];
    for (ssize_t n; (n = recv(socket_, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, n);
    return all;
  }
  // One answer, by its Content-Length; empty when none came.
  std::string ReadAnswer() {
    std::string all;
    char buffer[8192];
    while (true) {
      const size_t end = all.find("\r\n\r\n");
      if (end != std::string::npos) {
        const size_t at = all.find("Content-Length: ");
        const size_t length = at == std::string::npos ? 0 : std::stoul(all.substr(at + 16));
        if (all.size() >= end + 4 + length) return all;
      }
      const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      all.append(buffer, n);
    }
  }

 private:
  int socket_;
  bool connected_ = false;
};

constexpr std::string_view kScrape = "GET /metrics HTTP/1.1\r\nHost: test\r\n\r\n";

class MetricsServerTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<MetricsServer>(book_);
    ASSERT_EQ(server_->Start({"127.0.0.1", 0}), "");
    ASSERT_NE(server_->port(), 0);
  }
  uint16_t port() const { return server_->port(); }

  FiguresBook book_{{"198.18.0.1", "198.18.3.2"}};
  std::unique_ptr<MetricsServer> server_;
};

// Raises the soft limit on open files to `count` if it is lower; false when it cannot.
bool AllowDescriptors(rlim_t count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= count) return true;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < count) return false;
  limit.rlim_cur = count;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

bool IsMetricsAnswer(const std::string& answer) {
  return answer.starts_with("HTTP/1.1 200 OK\r\n") &&
         answer.find("\r\n\r\n# HELP quorvane_target_info") != std::string::npos;
}

// More idle connections than the server keeps, and one that sends its request bit by bit:
// each scrape is answered all the same (the oldest idle connections make room).
TEST_F(MetricsServerTest, ScrapesAreAnsweredWhileManyConnectionsSitIdleOrSendSlowly) {
  const size_t idleCount = kMaxMetricsConnections + 44;
  // Both ends of every connection live in this process.
  if (!AllowDescriptors(2 * idleCount + 64)) GTEST_SKIP() << "too few descriptors (ulimit -n)";
  std::vector<std::unique_ptr<Client>> idle;
  for (size_t i = 0; i < idleCount; ++i) {
    idle.push_back(std::make_unique<Client>(port()));
    ASSERT_TRUE(idle.back()->connected());
  }
  Client slow(port());
  slow.Send("GET /metrics HTTP/1.1\r\nX-Slow: ");
  for (int i = 0; i < 5; ++i) {
    slow.Send("a");
    Client scraper(port());
    scraper.Send(kScrape);
    EXPECT_TRUE(IsMetricsAnswer(scraper.ReadAnswer())) << i;
  }
}

// Clients that send requests and never read the answers, `requestCount` each in one go
// (pipelined), as many as the server keeps.
std::vector<std::unique_ptr<Client>> OpenNonReaders(uint16_t port, size_t count,
                                                    size_t requestCount) {
  std::string requests;
  for (size_t i = 0; i < requestCount; ++i) requests += kScrape;
  std::vector<std::unique_ptr<Client>> clients;
  for (size_t i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<Client>(port));
    clients.back()->SendWithoutWaiting(requests);
  }
  return clients;
}

// The bytes that the server's connections on `port` have in their kernel send queues
// (/proc/net/tcp: "sl local rem st tx_queue:rx_queue ...", addresses and sizes in hex).
size_t ServerSendQueues(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  size_t total = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    if (state != "01" || local.size() < 5) continue;  // established only
    if (std::stoul(local.substr(local.find(':') + 1), nullptr, 16) != port) continue;
    total += std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
  }
  return total;
}

// Until the server has sent the clients that never read all that the queues take: its send
// queues stop growing (looked at every 100 ms, for 60 s at most).
void WaitUntilSendQueuesAreFull(uint16_t port) {
  size_t last = SIZE_MAX;
  for (int i = 0; i < 600; ++i) {
    std::this_thread::sleep_for(100ms);
    const size_t queued = ServerSendQueues(port);
    if (queued == last) return;
    last = queued;
  }
}

// Scrapes are answered, however many connections hold answers they do not take: those are
// closed first, the oldest first, never the newest. Two scrapers at once (a pair of
// Prometheus servers) each connect before either sends, so the second comes while the first
// still waits for its request.
TEST_F(MetricsServerTest, ScrapesAreAnsweredBesideClientsThatNeverRead) {
  if (!AllowDescriptors(2 * kMaxMetricsConnections + 64)) GTEST_SKIP() << "too few descriptors";
  for (const size_t requestCount : {size_t{1}, size_t{20000}}) {
    const auto nonReaders = OpenNonReaders(port(), kMaxMetricsConnections, requestCount);
    WaitUntilSendQueuesAreFull(port());
    for (int i = 0; i < 5; ++i) {
      Client first(port()), second(port());
      first.SendWithoutWaiting(kScrape);
      second.SendWithoutWaiting(kScrape);
      EXPECT_TRUE(IsMetricsAnswer(first.ReadAnswer())) << requestCount << " requests, " << i;
      EXPECT_TRUE(IsMetricsAnswer(second.ReadAnswer())) << requestCount << " requests, " << i;
    }
  }
}

// The same while non-reading clients keep connecting anew from several threads, each new one
// taking the place of one of its thread's older ones as soon as the server has answered it.
TEST_F(MetricsServerTest, ScrapesAreAnsweredUnderAFloodOfNewNonReadingClients) {
  constexpr size_t kThreads = 4;
  if (!AllowDescriptors(6 * kMaxMetricsConnections + 64)) GTEST_SKIP() << "too few descriptors";
  const auto nonReaders = OpenNonReaders(port(), kMaxMetricsConnections, 20000);
  WaitUntilSendQueuesAreFull(port());
  std::atomic<bool> done = false;
  std::vector<std::thread> flood;
  for (size_t t = 0; t < kThreads; ++t) {
    flood.emplace_back([&] {
      std::vector<std::unique_ptr<Client>> ring(kMaxMetricsConnections / kThreads);
      for (size_t next = 0; !done; next = (next + 1) % ring.size()) {
        ring[next] = std::move(OpenNonReaders(port(), 1, 4000).front());
        ring[next]->WaitForAnswer();  // as fast as the server takes them, not faster
      }
    });
  }
  int answered = 0;
  const int scrapes = 20;
  for (int i = 0; i < scrapes; ++i) {
    Client scraper(port());
    scraper.SendWithoutWaiting(kScrape);
    answered += IsMetricsAnswer(scraper.ReadAnswer()) ? 1 : 0;
  }
  done = true;
  for (std::thread& thread : flood) thread.join();
  EXPECT_EQ(answered, scrapes);
}

TEST_F(MetricsServerTest, AKeptAliveConnectionIsAnsweredAgainAndPipelinedRequestsInOrder) {
  Client client(port());
  client.Send(kScrape);
  EXPECT_TRUE(IsMetricsAnswer(client.ReadAnswer()));
  client.Send(std::string(kScrape) + "GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n");
  const std::string both = client.ReadUntilClosed();
  EXPECT_TRUE(IsMetricsAnswer(both));
  EXPECT_NE(both.find("HTTP/1.1 404 Not Found\r\n"), std::string::npos);
}

TEST_F(MetricsServerTest, AClientThatShutsItsSideAfterTheRequestIsAnswered) {
  Client client(port());
  client.Send(kScrape);
  client.ShutSendingSide();
  EXPECT_TRUE(IsMetricsAnswer(client.ReadUntilClosed()));
}

TEST_F(MetricsServerTest, AnOversizedRequestIsRefusedAndTheConnectionClosed) {
  Client client(port());
  client.Send("GET /metrics HTTP/1.1\r\nX-Long: " + std::string(kMaxRequestHeadLength, 'a'));
  EXPECT_TRUE(client.ReadUntilClosed().starts_with("HTTP/1.1 431 "));
}

TEST_F(MetricsServerTest, EndsAtOnceWithClientsConnected) {
  Client idle(port()), partial(port());
  partial.Send("GET /metrics HTTP/1.1\r\n");
  Client answered(port());
  answered.Send(kScrape);
  ASSERT_TRUE(IsMetricsAnswer(answered.ReadAnswer()));
  const auto start = std::chrono::steady_clock::now();
  server_.reset();
  // Generous: what matters is that the clients (alive for 10 s more) do not hold it up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(idle.ReadUntilClosed(), "");
}

// Another socket listening on the port, even one that would share it (SO_REUSEPORT), or a
// second server: the port is refused with a reason.
TEST_F(MetricsServerTest, APortThatAnotherSocketListensOnIsRefused) {
  MetricsServer second(book_);
  EXPECT_NE(second.Start({"127.0.0.1", port()}).find("Address already in use"), std::string::npos);

  const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(other, 4), 0);
  socklen_t length = sizeof at;
  getsockname(other, reinterpret_cast<sockaddr*>(&at), &length);
  MetricsServer third(book_);
  EXPECT_NE(third.Start({"127.0.0.1", ntohs(at.sin_port)}).find("in use"), std::string::npos);
  close(other);
}

// Time is passed in, so the limits are checked without waiting for them.
TEST(HttpConnections, AConnectionWithoutAWholeRequestInTimeIsClosed) {
  using Clock = HttpConnections::Clock;
  HttpConnections connections(MetricsRoute([] { return std::string("m 1\n"); }), 2, 15s, 10s);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  const Clock::time_point t0{};
  connections.Add(pair[0], t0);
  EXPECT_EQ(connections.MsUntilNextDeadline(t0), 15000);
  ASSERT_EQ(write(pair[1], "GET /metrics", 12), 12);
  std::vector<pollfd> entries;
  connections.AppendPollEntries(entries);
  entries[0].revents = POLLIN;
  connections.Serve(entries.data(), t0 + 14999ms);
  EXPECT_EQ(connections.count(), 1u);
  entries[0].revents = 0;
  connections.Serve(entries.data(), t0 + 15000ms);
  EXPECT_EQ(connections.count(), 0u);
  char byte;
  EXPECT_EQ(read(pair[1], &byte, 1), 0);  // closed
  close(pair[1]);
}

TEST(HttpConnections, BeyondTheCapTheLongestIdleMakesRoom) {
  using Clock = HttpConnections::Clock;
  HttpConnections connections(MetricsRoute([] { return std::string("m 1\n"); }), 2, 15s, 10s);
  int peers[3];
  for (int i = 0; i < 3; ++i) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    connections.Add(pair[0], Clock::time_point{} + std::chrono::seconds(i));
    peers[i] = pair[1];
  }
  EXPECT_EQ(connections.count(), 2u);
  char byte;
  EXPECT_EQ(read(peers[0], &byte, 1), 0);   // the first, idle longest, was closed
  EXPECT_EQ(read(peers[1], &byte, 1), -1);  // the others wait (EAGAIN)
  for (int peer : peers) close(peer);
}

// A pair of connected sockets: the server's end (non-blocking) and the client's.
struct SocketPair {
  SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends); }
  int server() const { return ends[0]; }  // taken over by the connections
  int client() const { return ends[1]; }
  void Write(std::string_view text) const {
    ASSERT_EQ(write(client(), text.data(), text.size()), ssize_t(text.size()));
  }
  std::string ReadWaiting() const {
    std::string all;
    char buffer[65536];
    for (ssize_t n; (n = read(client(), buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
  }
  size_t Waiting() const {
    int length = 0;
    ioctl(client(), FIONREAD, &length);
    return static_cast<size_t>(length);
  }
  int ends[2] = {-1, -1};
};

// "/big" answers more than a send queue holds, so a client that does not read leaves it
// untaken; "/metrics" a few bytes.
HttpRoute TestRoute() {
  return [](const RequestHead& head) -> HttpResponse {
    return {"200 OK", "text/plain", head.path == "/big" ? std::string(1 << 20, 'b') : "m 1\n", {}};
  };
}

void ServeAll(HttpConnections& connections, HttpConnections::Clock::time_point now) {
  std::vector<pollfd> entries;
  connections.AppendPollEntries(entries);
  for (pollfd& entry : entries) entry.revents = POLLIN | POLLOUT;
  connections.Serve(entries.data(), now);
}

// Two connections whose answers are not taken, then a scrape and, before another round of
// poll, one more connection beyond the cap: the scrape is answered, the connection held up
// longest gives way, never the new one.
TEST(HttpConnections, AScrapeThatHasComeIsAnsweredWhateverComesAfterIt) {
  using Clock = HttpConnections::Clock;
  HttpConnections connections(TestRoute(), 3, 15s, 10s);
  const Clock::time_point t0{};
  SocketPair stuck[2], scrape, later;
  for (const SocketPair& s : stuck) {
    s.Write("GET /big HTTP/1.1\r\n\r\n");
    connections.Add(s.server(), t0);
  }
  ServeAll(connections, t0);
  scrape.Write(kScrape);
  connections.Add(scrape.server(), t0 + 1s);
  connections.Add(later.server(), t0 + 1s);
  ServeAll(connections, t0 + 1s);
  EXPECT_EQ(connections.count(), 3u);
  EXPECT_EQ(scrape.ReadWaiting(),
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nm 1\n");
  std::string first = stuck[0].ReadWaiting();
  EXPECT_LT(first.size(), size_t{1} << 20);  // closed before its whole answer went
  char byte;
  EXPECT_EQ(read(stuck[0].client(), &byte, 1), 0);
  EXPECT_EQ(read(later.client(), &byte, 1), -1);  // open, nothing sent (EAGAIN)
  for (const SocketPair* s : {&stuck[0], &stuck[1], &scrape, &later}) close(s->client());
}

// A client that pipelines requests and never reads gets no more than its send queue holds:
// the requests beyond are not read until it takes what has been sent.
TEST(HttpConnections, APipeliningClientThatNeverReadsHoldsOneSendQueue) {
  HttpConnections connections(
      [](const RequestHead&) -> HttpResponse {
        return {"200 OK", "text/plain", std::string(4096, 'q'), {}};
      },
      2, 15s, 10s);
  SocketPair client;
  std::string requests;
  for (int i = 0; i < 300; ++i) requests += "GET /metrics HTTP/1.1\r\n\r\n";
  client.Write(requests);
  connections.Add(client.server(), {});
  for (int i = 0; i < 5; ++i) ServeAll(connections, {});
  EXPECT_GT(client.Waiting(), 0u);
  EXPECT_LE(client.Waiting(), size_t{2} * kSendQueueLength);
  // Taking the answers lets the rest be answered, in turn.
  size_t taken = 0;
  for (int i = 0; i < 1000 && taken < 300 * 4096; ++i) {
    const std::string got = client.ReadWaiting();
    taken += std::count(got.begin(), got.end(), 'q');
    ServeAll(connections, {});
  }
  EXPECT_EQ(taken, size_t{300} * 4096);
  close(client.client());
}

}  // namespace
}  // namespace qv::cli
