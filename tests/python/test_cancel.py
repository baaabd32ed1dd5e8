"""Builds stop when asked, at the next ask, and leave the module usable; builds
from several threads run one at a time and give what serial builds give."""
import signal
import threading

import pytest

import orvanta


class StopAfter:
    """A cancel callable that asks to stop on its calls-th call and counts every call."""

    def __init__(self, calls):
        self.calls, self.asked = calls, 0

    def __call__(self):
        self.asked += 1
        return self.asked >= self.calls


def test_a_cancel_callable_stops_a_deep_build_at_once():
    stop = StopAfter(3)
    with pytest.raises(orvanta.Cancelled):
        orvanta.build(depth=11, cancel=stop)
    # Stopped when first asked to: never asked again.
    assert stop.asked == 3


def test_a_cancelled_build_leaves_the_next_one_as_it_would_have_been():
    expected = orvanta.build(depth=7, seed=5).heights.tobytes()
    with pytest.raises(orvanta.Cancelled):
        orvanta.build(depth=9, seed=5, cancel=StopAfter(2))
    assert orvanta.build(depth=7, seed=5, cancel=lambda: False).heights.tobytes() == expected


def test_what_the_cancel_callable_raises_ends_the_build():
    def broken():
        raise LookupError("no such switch")

    with pytest.raises(LookupError, match="no such switch"):
        orvanta.build(depth=10, cancel=broken)


def test_ctrl_c_raises_keyboard_interrupt():
    def press_ctrl_c():
        signal.raise_signal(signal.SIGINT)
        return False

    with pytest.raises(KeyboardInterrupt):
        orvanta.build(depth=10, cancel=press_ctrl_c)
    assert orvanta.build(depth=5).heights.shape == (33, 33)


def test_a_cancelled_export_leaves_nothing_of_itself(tmp_path):
    land = orvanta.build(depth=9, seed=3)
    with pytest.raises(orvanta.Cancelled):
        land.export(tmp_path, cancel=StopAfter(2))
    assert list(tmp_path.iterdir()) == []


def test_builds_from_several_threads_give_what_serial_builds_give():
    seeds = [1, 2, 3, 4]
    serial = {seed: orvanta.build(depth=7, seed=seed).texture.tobytes() for seed in seeds}
    threaded, failures = {}, []

    def build(seed):
        try:
            threaded[seed] = orvanta.build(depth=7, seed=seed).texture.tobytes()
        except BaseException as failure:  # reported below, on the test's thread
            failures.append(failure)

    threads = [threading.Thread(target=build, args=(seed,)) for seed in seeds]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    assert threaded == serial


def test_a_build_waiting_for_another_can_be_cancelled():
    started, release = threading.Event(), threading.Event()

    def hold():
        started.set()
        return release.is_set()

    first = threading.Thread(target=lambda: pytest.raises(orvanta.Cancelled, orvanta.build, depth=11, cancel=hold))
    first.start()
    started.wait()
    try:
        with pytest.raises(orvanta.Cancelled):
            orvanta.build(depth=5, cancel=StopAfter(2))
    finally:
        release.set()
        first.join()


def _heights_of_seed(seed):
    return orvanta.build(depth=5, seed=seed).heights.tobytes()


def test_a_process_forked_after_a_build_builds_too():
    # The forked process inherits the module's build thread's state but not
    # the thread: its builds must get a thread of their own, not wait for ever.
    import multiprocessing

    expected = _heights_of_seed(3)
    with multiprocessing.get_context("fork").Pool(1) as pool:
        assert pool.apply_async(_heights_of_seed, (3,)).get(timeout=60) == expected
