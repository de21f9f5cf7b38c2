# The two commands of the README. Both install what is missing first.
BUILD := build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/kelpo

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# Builds every benchmark and runs each to its end; those that failed are named at the end. A
# case that ends with an error leaves the exit status at 0: the figures each bench writes
# beside it (<name>.json) tell it.
bench: configure
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@failed=""; for b in $(BUILD)/bench/*_bench; do echo "== $$b"; json="$$b.json"; rm -f "$$json"; \
	  if ! QT_QPA_PLATFORM=offscreen $$b --benchmark_out="$$json" --benchmark_out_format=json || \
	     [ ! -s "$$json" ] || grep -q '"error_occurred": true' "$$json"; then \
	    failed="$$failed $$(basename $$b)"; fi; done; \
	  if [ -n "$$failed" ]; then echo "benchmarks that failed:$$failed"; exit 1; fi

clean:
	rm -rf $(BUILD)
