# The two commands of the README, and a few more for developers. Each asks
# scripts/install-deps for what it needs, and no more.
# Every build lives out of tree under build/<preset>.

PRESET_BUILD = cmake --preset $(1) >/dev/null && cmake --build --preset $(1)

.PHONY: run test test-release test-debian bench fuzz package windows test-windows format format-check

# The program alone: neither the tests nor the benchmarks, nor their tools.
run:
	@scripts/install-deps run
	@$(call PRESET_BUILD,app)
	build/app/app/ravolt

# Every test, then all of them again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short fixed pass of each fuzzer.
test: test-release format-check
	@$(call PRESET_BUILD,sanitize)
	@ctest --preset sanitize
	@$(call PRESET_BUILD,fuzz)
	@ctest --preset fuzz

# Every test of the release build alone.
test-release:
	@scripts/install-deps test
	@$(call PRESET_BUILD,release)
	@ctest --preset release

# The same `make test` inside a fresh chroot of each Debian suite named.
SUITE ?= all
test-debian:
	@scripts/test-debian $(SUITE)

bench:
	@scripts/install-deps bench
	@$(call PRESET_BUILD,bench)
	@scripts/bench

# A .deb beside the program's build: build/app/ravolt_<version>_<arch>.deb
package:
	@scripts/install-deps package
	@cmake --preset app >/dev/null && cmake --build --preset app --target package

# ravolt.exe for 64-bit Windows, self-contained, against a static Qt that
# scripts/build-qt-windows cross-builds once from Debian 13's source, in
# build/windows: ravolt-<version>-windows-x86_64.zip, the installer
# ravolt-<version>-windows-x86_64-setup.exe, and the sources beside them.
# A host that cannot build it says so first.
windows:
	@scripts/build-qt-windows --check
	@scripts/install-deps windows
	@qt=$$(scripts/build-qt-windows) && RAVOLT_QT_WINDOWS=$$qt cmake --preset windows >/dev/null && \
	  cmake --build --preset windows --target ravolt_windows_zip ravolt_windows_installer ravolt_windows_sources

# The Windows build's tests under Wine, on a private X server; on a host
# other than Debian 13, inside Debian 13 with
# `scripts/test-debian --make trixie test-windows`.
test-windows:
	@scripts/test-windows

fuzz:
	@scripts/install-deps fuzz
	@$(call PRESET_BUILD,fuzz)
	@scripts/fuzz 60

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The tree's C++ as .clang-format has it; `make format` fixes what it finds.
format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
