# The yardstick of bench/time_event.cpp: R reads the same study as CSV and computes the Kaplan-Meier
# curves of the two groups and the log-rank test (survfit and survdiff), as "analyse 41" does.
#   Rscript bench/time_event_reference.R /tmp/te/bench.csv
suppressPackageStartupMessages(library(survival))
d <- read.csv(commandArgs(trailingOnly = TRUE)[1])
fit <- survfit(Surv(t, e) ~ g, data = d)
test <- survdiff(Surv(t, e) ~ g, data = d)
invisible(summary(fit))
print(test)
