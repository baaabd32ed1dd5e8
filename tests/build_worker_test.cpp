// Builds on the worker thread: the same landscape as a build on the calling
// thread, cancelled at once, superseded by a newer request, waiting for a
// build elsewhere in the program, and nothing left running afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/core/build_summary.h"
#include "app/core/build_turn.h"
#include "app/core/build_worker.h"
#include "app/core/cancellation.h"
#include "app/core/land_cover_schemes.h"
#include "landscape/progress.h"

namespace {

using namespace std::chrono_literals;

app::PanelSettings AtDepth(int depth, int seed = 1) {
  app::PanelSettings s;  // the panel's defaults: "Realistic", shadows, erosion
  s.Depth = depth;
  s.Seed = seed;
  return s;
}

app::BuildRequest Request(const app::PanelSettings& settings) {
  return {.Settings = settings, .Sources = {.ImagesFolder = ORVANTA_ASSETS_DIR}};
}

// Heights bit for bit, and every tile material's name and pixels.
void ExpectSameLandscape(const app::StandaloneLandscape& a, const app::StandaloneLandscape& b) {
  const landscape::tMapOfSingle& ha = a.Landscape.HeightMap;
  const landscape::tMapOfSingle& hb = b.Landscape.HeightMap;
  ASSERT_EQ(ha.Side(), hb.Side());
  EXPECT_EQ(std::memcmp(ha.Data(), hb.Data(), sizeof(float) * ha.Side() * ha.Side()), 0) << "heights";
  ASSERT_EQ(a.Library.Count(), b.Library.Count());
  for (int m = 0; m < a.Library.Count(); ++m) {
    const platform::TGLLibMaterial& ma = a.Library.Material(m);
    const platform::TGLLibMaterial& mb = b.Library.Material(m);
    ASSERT_EQ(ma.Name, mb.Name);
    const platform::TBitmap24& ia = ma.Material.Texture.Image;
    const platform::TBitmap24& ib = mb.Material.Texture.Image;
    ASSERT_EQ(ia.Width(), ib.Width());
    ASSERT_EQ(ia.Height(), ib.Height());
    for (int row = 0; row < ia.Height(); ++row)
      ASSERT_EQ(std::memcmp(ia.ScanLine(row), ib.ScanLine(row), ia.RowBytes()), 0) << ma.Name << " row " << row;
  }
}

void ExpectCancelled(app::BuildJob& job) {
  ASSERT_TRUE(job.Done());
  EXPECT_THROW(job.TakeResult(), app::OperationCancelled);
}

TEST(BuildWorker, BuildsWhatTheCallingThreadBuilds) {
  // Each land-cover scheme draws from the generator and reads the thresholds
  // (the images too, for "Realistic"), the state a build on another thread
  // must get as its own.
  for (const app::LandCoverQuality quality : {app::LandCoverQuality::Basic, app::LandCoverQuality::Flashy,
                                              app::LandCoverQuality::Slopes, app::LandCoverQuality::Realistic}) {
    SCOPED_TRACE(static_cast<int>(quality));
    app::PanelSettings settings = AtDepth(7, 1234);
    settings.Quality = static_cast<int>(quality);
    app::StandaloneLandscape here;
    here.Build(settings, {.ImagesFolder = ORVANTA_ASSETS_DIR});

    app::BuildWorker worker;
    const std::shared_ptr<app::BuildJob> job = worker.Submit(Request(settings));
    job->Wait();
    const std::unique_ptr<app::StandaloneLandscape> there = job->TakeResult();
    ASSERT_TRUE(there);
    ExpectSameLandscape(here, *there);
    EXPECT_EQ(there->Renderer.HeightDataSource(), &there->Landscape) << "attached to its own renderer";
    EXPECT_EQ(job->TakeResult(), nullptr) << "handed over once";
  }
}

// The calling thread's hook (the window's processes its events) is never
// called by a build on the worker.
std::atomic<int> gCallingThreadHookCalls{0};
void CountCallingThreadYield() { ++gCallingThreadHookCalls; }

TEST(BuildWorker, NeverCallsTheCallingThreadsYieldHook) {
  landscape::SetYieldHook(&CountCallingThreadYield);
  gCallingThreadHookCalls = 0;
  {
    app::BuildWorker worker;
    const std::shared_ptr<app::BuildJob> job = worker.Submit(Request(AtDepth(6)));
    job->Wait();
    EXPECT_TRUE(job->TakeResult());
  }
  landscape::SetYieldHook(nullptr);
  EXPECT_EQ(gCallingThreadHookCalls, 0);
}

TEST(BuildWorker, CancelStopsARunningBuild) {
  app::BuildWorker worker;
  const std::shared_ptr<app::BuildJob> job = worker.Submit(Request(AtDepth(11)));
  // Cancelled once the build is under way, in the midst of a step.
  while (job->StepProgress() == 0 && !job->Done()) std::this_thread::sleep_for(1ms);
  job->Cancel();
  job->Wait();
  ExpectCancelled(*job);
}

TEST(BuildWorker, ANewerRequestCancelsTheOlderOnes) {
  app::BuildWorker worker;
  std::shared_ptr<app::BuildJob> first, second, third;
  {
    // While a build elsewhere holds the turn, nothing of the worker starts.
    const app::BuildTurn elsewhere;
    first = worker.Submit(Request(AtDepth(6, 1)));
    second = worker.Submit(Request(AtDepth(6, 2)));
    third = worker.Submit(Request(AtDepth(6, 3)));
    EXPECT_FALSE(third->WaitFor(30ms)) << "waits for the build turn";
  }
  third->Wait();
  first->Wait();
  second->Wait();
  ExpectCancelled(*first);
  ExpectCancelled(*second);
  const std::unique_ptr<app::StandaloneLandscape> last = third->TakeResult();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Landscape.Seed, 3);
}

TEST(BuildWorker, ASubmissionOfSeveralBuildsThemInOrder) {
  app::BuildWorker worker;
  std::vector<app::BuildRequest> requests;
  for (int seed = 1; seed <= 3; ++seed) requests.push_back(Request(AtDepth(5, seed)));
  std::vector<std::shared_ptr<app::BuildJob>> jobs = worker.SubmitAll(std::move(requests));
  for (int k = 0; k < 3; ++k) {
    jobs[k]->Wait();
    const std::unique_ptr<app::StandaloneLandscape> built = jobs[k]->TakeResult();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->Landscape.Seed, k + 1);
  }
}

TEST(BuildWorker, CancelAllLeavesNoThreadAndEveryJobEnded) {
  app::BuildWorker worker;
  std::vector<app::BuildRequest> requests;
  for (int seed = 1; seed <= 4; ++seed) requests.push_back(Request(AtDepth(10, seed)));
  std::vector<std::shared_ptr<app::BuildJob>> jobs = worker.SubmitAll(std::move(requests));
  EXPECT_TRUE(worker.ThreadRunning());
  worker.CancelAllAndWait();
  EXPECT_FALSE(worker.ThreadRunning());
  for (const std::shared_ptr<app::BuildJob>& job : jobs) ExpectCancelled(*job);
  // The images a cancelled build loaded are released with it.
  EXPECT_FALSE(app::Images.Moss);
  // And the worker builds again afterwards.
  const std::shared_ptr<app::BuildJob> again = worker.Submit(Request(AtDepth(5)));
  again->Wait();
  EXPECT_TRUE(again->TakeResult());
}

TEST(BuildWorker, ACancelEndsTheWaitForTheBuildTurn) {
  app::BuildWorker worker;
  const app::BuildTurn elsewhere;  // held for the whole test, as a build on the window's thread would
  const std::shared_ptr<app::BuildJob> job = worker.Submit(Request(AtDepth(5)));
  job->Cancel();
  job->Wait();
  ExpectCancelled(*job);
}

TEST(BuildWorker, AFailureIsHandedToTheSubmitterAndTheWorkerGoesOn) {
  app::BuildWorker worker;
  app::BuildRequest missing = Request(AtDepth(5));
  missing.Sources.ImagesFolder = "/nonexistent-orvanta-images";
  missing.Sources.Images = app::ImageLoading::EveryBuild;
  const std::shared_ptr<app::BuildJob> failing = worker.Submit(std::move(missing));
  failing->Wait();
  EXPECT_THROW(failing->TakeResult(), std::runtime_error);

  app::BuildRequest finishing = Request(AtDepth(5));
  finishing.Finish = [](app::StandaloneLandscape&) { throw std::runtime_error("picture failed"); };
  const std::shared_ptr<app::BuildJob> failingAfter = worker.Submit(std::move(finishing));
  failingAfter->Wait();
  EXPECT_THROW(failingAfter->TakeResult(), std::runtime_error);

  const std::shared_ptr<app::BuildJob> next = worker.Submit(Request(AtDepth(5)));
  next->Wait();
  EXPECT_TRUE(next->TakeResult());
}

TEST(BuildWorker, StartRunsOnTheWorkerBeforeTheBuildOnTheLandscapeHandedOver) {
  // A clock of the steps started there sees every step of the build, as a
  // caller on its own thread starts one before building.
  app::BuildWorker worker;
  app::BuildRequest request = Request(AtDepth(6));
  std::thread::id startThread;
  const app::StandaloneLandscape* started = nullptr;
  std::optional<app::StepClock> clock;
  request.Start = [&](app::StandaloneLandscape& l) {
    startThread = std::this_thread::get_id();
    started = &l;
    clock.emplace(l.Landscape);
  };
  const std::shared_ptr<app::BuildJob> job = worker.Submit(std::move(request));
  job->Wait();
  const std::unique_ptr<app::StandaloneLandscape> built = job->TakeResult();
  ASSERT_TRUE(built);
  EXPECT_EQ(started, built.get());
  EXPECT_NE(startThread, std::this_thread::get_id());

  std::optional<app::StepClock> clockHere;
  app::StandaloneLandscape here;
  clockHere.emplace(here.Landscape);
  here.Build(AtDepth(6), {.ImagesFolder = ORVANTA_ASSETS_DIR});
  ASSERT_FALSE(clockHere->Steps().empty());
  ASSERT_EQ(clock->Steps().size(), clockHere->Steps().size());
  for (std::size_t k = 0; k < clock->Steps().size(); ++k) EXPECT_EQ(clock->Steps()[k].Step, clockHere->Steps()[k].Step);

  app::BuildRequest failing = Request(AtDepth(6));
  failing.Start = [](app::StandaloneLandscape&) { throw std::runtime_error("clock failed"); };
  const std::shared_ptr<app::BuildJob> failed = worker.Submit(std::move(failing));
  failed->Wait();
  EXPECT_THROW(failed->TakeResult(), std::runtime_error);
}

TEST(BuildWorker, DestroyedWhileBuildingJoinsItsThread) {
  std::shared_ptr<app::BuildJob> job;
  std::atomic<bool> notified{false};
  {
    app::BuildWorker worker;
    app::BuildRequest request = Request(AtDepth(10));
    request.OnDone = [&] { notified = true; };
    job = worker.Submit(std::move(request));
  }
  EXPECT_TRUE(notified);
  ExpectCancelled(*job);
}

}  // namespace
