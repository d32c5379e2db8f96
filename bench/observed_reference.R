# The yardstick of bench/observed.cpp: R reads the ten variables of the same study as CSV and computes
# their correlation matrix, as "analyse 21" does.
#   Rscript bench/observed_reference.R /tmp/ob/bench.csv
d <- read.csv(commandArgs(trailingOnly = TRUE)[1])
print(round(cor(d), 2))
