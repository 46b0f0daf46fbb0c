# The two commands of the README, and a few more for developers.
# Every build lives out of tree under build/<preset>.

PRESET_BUILD = cmake --preset $(1) >/dev/null && cmake --build --preset $(1)

.PHONY: deps build run test bench fuzz package format

deps:
	@scripts/install-deps

build: deps
	@$(call PRESET_BUILD,release)

run: build
	build/release/app/ravolt

# Every test, then all of them again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short fixed pass of each fuzzer.
test: build
	@ctest --preset release
	@$(call PRESET_BUILD,sanitize)
	@ctest --preset sanitize
	@$(call PRESET_BUILD,fuzz)
	@ctest --preset fuzz

bench: build
	@scripts/bench

# A .deb beside the build: build/release/ravolt_<version>_<arch>.deb
package: build
	@cmake --build --preset release --target package

fuzz: deps
	@$(call PRESET_BUILD,fuzz)
	@scripts/fuzz 60

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
