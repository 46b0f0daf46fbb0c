# The two commands of the README, and a few more for developers.
# Everything builds out of tree under build/<preset>.

.PHONY: deps build run test bench format

deps:
	@scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

run: build
	build/release/app/ravolt

test: build
	@ctest --preset release

bench: build
	@scripts/bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
